/*
 * Drives the application rules card from the settings store and the window state. Each change
 * reads a full copy of the settings, edits it and writes it back with set or update. The window
 * state holds the typed host and the mode chosen for new rules. The rule list model is resynced
 * only in the constructor and in refresh(), so the owner must call refresh() after the store
 * changes for the rows and the changed signal to follow.
 */
#include "app/settings/modes/AppRulesModel.h"

#include <QVariantMap>

#include <algorithm>

#include "app/settings/modes/logic/SiteHost.h"
#include "core/common/TextServices.h"
#include "core/queries/SettingsQueries.h"

namespace orvane::modes {

AppRulesModel::AppRulesModel(
    SettingsStore& store, ui::SettingsUIState& ui, const ModesServices& services, QObject* parent)
    : QObject(parent)
    , store_(store)
    , ui_(ui)
    , services_(services)
    , rules_([this](const std::string& bundleID) {
        // Without an icon source, each rule gets an empty icon string.
        return services_.iconSource ? services_.iconSource(bundleID) : QString();
    })
{
    rules_.sync(store_.settings());
}

void AppRulesModel::refresh()
{
    rules_.sync(store_.settings());
    emit changed();
}

bool AppRulesModel::autoByApp() const
{
    return store_.settings().modes.autoByApp;
}

bool AppRulesModel::hasRules() const
{
    return !store_.settings().modes.appRules.empty();
}

QVariantList AppRulesModel::modeOptions() const
{
    QVariantList options;
    for (const Mode& mode : store_.settings().modes.list)
        options.push_back(QVariantMap{{"value", static_cast<int>(options.size())}, {"title", QString::fromStdString(mode.name)}});
    return options;
}

QString AppRulesModel::newRuleHost() const
{
    return QString::fromStdString(ui_.newRuleHost());
}

bool AppRulesModel::canAddSite() const
{
    // Only emptiness after trimming is checked here, so non-empty text that SiteHost refuses still
    // enables adding, and addSite then returns false.
    return !TextServices::trimmed(ui_.newRuleHost()).empty();
}

QString AppRulesModel::siteHint() const
{
    // Only a refused host shows the hint.
    if (SiteHost::of(ui_.newRuleHost()).outcome != SiteHost::Outcome::refused)
        return {};
    return QString::fromUtf8(SiteHost::refusalHint.data(), static_cast<qsizetype>(SiteHost::refusalHint.size()));
}

Uuid AppRulesModel::newRuleModeID() const
{
    const AppSettings& settings = store_.settings();
    // Falls back to the active mode when the chosen id is unset or names a mode no longer in the
    // settings.
    if (SettingsQueries::mode(settings, ui_.newRuleModeID()))
        return ui_.newRuleModeID();
    return settings.modes.activeID;
}

int AppRulesModel::newRuleModeIndex() const
{
    const auto& list = store_.settings().modes.list;
    const Uuid id = newRuleModeID();
    auto found = std::find_if(list.begin(), list.end(), [&](const Mode& m) { return m.id == id; });
    // Returns -1 when the resolved id matches no mode in the list.
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void AppRulesModel::setAutoByApp(bool on)
{
    store_.update([on](AppSettings& s) { s.modes.autoByApp = on; });
}

void AppRulesModel::setNewRuleHost(const QString& text)
{
    ui_.newRuleHost.set(text.toStdString());
}

bool AppRulesModel::addSite()
{
    const SiteHost site = SiteHost::of(ui_.newRuleHost());
    // Only text that parses as a host is added.
    if (site.outcome != SiteHost::Outcome::host)
        return false;
    AppSettings settings = store_.settings();
    auto& rules = settings.modes.appRules;
    // A host that already has a rule is not added twice, and the typed text stays in the field.
    if (std::any_of(rules.begin(), rules.end(), [&](const AppRule& r) { return r.urlHost == site.host; }))
        return false;
    // Site rules carry no bundle id and use the host both as the match and as the display name.
    rules.push_back(AppRule{Uuid::random(), std::nullopt, site.host, site.host, newRuleModeID()});
    store_.set(std::move(settings));
    // The field is cleared only after a successful add.
    ui_.newRuleHost.set({});
    return true;
}

QVariantList AppRulesModel::runningApps() const
{
    QVariantList apps;
    for (const RunningApp& app : services_.apps())
        apps.push_back(QVariantMap{
            {"bundleId", QString::fromStdString(app.bundleID)}, {"name", QString::fromStdString(app.name)}});
    return apps;
}

void AppRulesModel::addApp(const QString& bundleID, const QString& name)
{
    const std::string bundle = bundleID.toStdString();
    AppSettings settings = store_.settings();
    auto& rules = settings.modes.appRules;
    // A bundle id that already has a rule is dropped without notice.
    if (std::any_of(rules.begin(), rules.end(), [&](const AppRule& r) { return r.bundleID == bundle; }))
        return;
    rules.push_back(AppRule{Uuid::random(), bundle, std::nullopt, name.toStdString(), newRuleModeID()});
    store_.set(std::move(settings));
}

void AppRulesModel::setRuleMode(const QString& ruleID, int occurrence, int modeIndex)
{
    const auto id = Uuid::parse(ruleID.toStdString());
    AppSettings settings = store_.settings();
    const auto& modes = settings.modes.list;
    // Unparsable ids and out-of-range mode positions are ignored.
    if (!id || modeIndex < 0 || modeIndex >= static_cast<int>(modes.size()))
        return;
    int seen = 0;
    for (AppRule& rule : settings.modes.appRules) {
        // Rule ids can repeat, so occurrence picks which copy to change; seen advances only on
        // matching ids. With two rules sharing an id, occurrence 1 changes the second.
        if (rule.id == *id && seen++ == occurrence) {
            rule.modeID = modes[static_cast<std::size_t>(modeIndex)].id;
            store_.set(std::move(settings));
            return;
        }
    }
}

void AppRulesModel::removeRule(const QString& ruleID)
{
    const auto id = Uuid::parse(ruleID.toStdString());
    if (!id)
        return;
    AppSettings settings = store_.settings();
    // Removes every rule with that id, all occurrences at once.
    std::erase_if(settings.modes.appRules, [&](const AppRule& r) { return r.id == *id; });
    store_.set(std::move(settings));
}

void AppRulesModel::pickNewRuleMode(int modeIndex)
{
    const auto& modes = store_.settings().modes.list;
    if (modeIndex < 0 || modeIndex >= static_cast<int>(modes.size()))
        return;
    // Only the window state changes; the settings document is not touched.
    ui_.newRuleModeID.set(modes[static_cast<std::size_t>(modeIndex)].id);
}

} // namespace orvane::modes
