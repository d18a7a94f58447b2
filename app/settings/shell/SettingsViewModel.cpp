/*
 * Exposes the settings window's state to QML by reading the shared navigation state on every
 * property read and turning its observers into Qt signals. The constructor registers four
 * observers and the destructor removes them again. Page view-models are made lazily, one per
 * section, from the page registry and kept in pageModels_; a section without a working factory
 * gets a PageTitle instead. Search reads the static table, filtered by whether the updater runs,
 * and builds both the sidebar blocks and the result groups from it.
 */
#include "app/settings/shell/SettingsViewModel.h"

#include "app/settings/shell/PageTitle.h"
#include "app/settings/shell/SettingsSearchTable.h"
#include "app/shell/AppModel.h"
#include "core/diagnostics/KitStrings.h"
#include "core/updates/Updates.h"

namespace orvane::settings {

namespace {

using ui::SettingsSection;

// Builds from pointer and length, so the view need not end in a null character.
QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString kitText(std::string_view key)
{
    return QString::fromStdString(KitStrings::localized(key));
}

QString titleOf(const SettingsSection& section)
{
    return text(ui::info(section).title);
}

// The switch has no default, so every Tint is listed; gray, and any value outside the enum, falls
// through to "gray".
QString tintName(ui::Tint tint)
{
    switch (tint) {
    case ui::Tint::blue: return QStringLiteral("blue");
    case ui::Tint::purple: return QStringLiteral("purple");
    case ui::Tint::orange: return QStringLiteral("orange");
    case ui::Tint::green: return QStringLiteral("green");
    case ui::Tint::red: return QStringLiteral("red");
    case ui::Tint::gray: break;
    }
    return QStringLiteral("gray");
}

QVariantMap describe(SettingsSection section)
{
    const ui::SettingsSectionInfo info = ui::info(section);
    // The id is the raw value that go() accepts, so QML can pass a row's id straight back to
    // navigation.
    return {{"id", text(ui::rawValue(section))}, {"title", text(info.title)}, {"symbol", text(info.symbol)},
        {"tint", tintName(info.tint)}};
}

} // namespace

const QUrl SettingsViewModel::emptyPage{QStringLiteral("qrc:/qt/qml/TarvikSettingsUI/EmptySettingsPage.qml")};

SettingsViewModel::SettingsViewModel(AppModel& app, const PageRegistry& pages, QObject* parent)
    : QObject(parent)
    , app_(app)
    , pages_(pages)
    , services_{app, app.environment()}
{
    using Field = ui::SettingsNavigation<SettingsSection>::Field;
    // Only didChange events count. currentChanged fires only when the section itself changed, but
    // stateChanged fires for any field, because the title, history, query and sidebar all derive
    // from navigation.
    navigationObserver_ = app_.ui().settings.navigation.observers().add([this](Field field, ui::Change change) {
        if (change != ui::Change::didChange)
            return;
        if (field == Field::current)
            emit currentChanged();
        emit stateChanged();
    });
    appObserver_ = app_.addObserver([this](AppModel::Field field) {
        // Any app field other than recent may change the health problem, so it is re-read; a
        // change to recent alone skips the signal.
        if (field != AppModel::Field::recent)
            emit healthChanged();
    });
    modelsObserver_ = app_.models().addObserver([this](auto) { emit healthChanged(); });
    settingsObserver_ = app_.settingsStore().addObserver([this] { emit healthChanged(); });
}

// Removes every observer added in the constructor; the callbacks capture this and must not outlive
// the object.
SettingsViewModel::~SettingsViewModel()
{
    app_.settingsStore().removeObserver(settingsObserver_);
    app_.models().removeObserver(modelsObserver_);
    app_.removeObserver(appObserver_);
    app_.ui().settings.navigation.observers().remove(navigationObserver_);
}

SettingsSection SettingsViewModel::current() const
{
    return app_.ui().settings.navigation.current();
}

QString SettingsViewModel::currentSection() const
{
    return text(ui::rawValue(current()));
}

QString SettingsViewModel::sectionTitle() const
{
    return titleOf(current());
}

QUrl SettingsViewModel::pageComponent() const
{
    const PageEntry* entry = pages_.find(current());
    return entry ? entry->component : emptyPage;
}

QObject* SettingsViewModel::pageModel()
{
    const SettingsSection section = current();
    // operator[] inserts an empty pointer on the first visit to a section, so each slot is filled
    // once and later calls return the same object.
    auto& model = pageModels_[section];
    if (!model) {
        const PageEntry* entry = pages_.find(section);
        // A registered entry whose factory is empty or returns null falls back to a PageTitle,
        // just like an unregistered section.
        if (entry && entry->makeViewModel)
            model = entry->makeViewModel(services_);
        if (!model)
            model = std::make_unique<PageTitle>(sectionTitle());
    }
    return model.get();
}

QString SettingsViewModel::query() const
{
    return QString::fromStdString(app_.ui().settings.navigation.query());
}

void SettingsViewModel::setQuery(const QString& query)
{
    app_.ui().settings.navigation.setQuery(query.toStdString());
}

QString SettingsViewModel::effectiveQuery() const
{
    // An empty result means no search; searching, windowTitle, sidebar and results all follow from
    // it.
    return kit::SearchText::effectiveQuery(query());
}

bool SettingsViewModel::searching() const
{
    return !effectiveQuery().isEmpty();
}

QString SettingsViewModel::windowTitle() const
{
    return searching() ? kitText("Search") : sectionTitle();
}

QString SettingsViewModel::selection() const
{
    const auto selected = app_.ui().settings.navigation.selection();
    return selected ? text(ui::rawValue(*selected)) : QString();
}

bool SettingsViewModel::canGoBack() const
{
    return app_.ui().settings.navigation.canGoBack();
}

bool SettingsViewModel::canGoForward() const
{
    return app_.ui().settings.navigation.canGoForward();
}

std::vector<SearchItem> SettingsViewModel::found(const QString& query) const
{
    // Only what the pages show: the update switch where the updater runs.
    const SearchScope scope{.updatesItself = Updates::running(app_.environment().updates)};
    return kit::foundItems(SettingsSearchTable::items(scope), query);
}

QVariantList SettingsViewModel::sidebar() const
{
    const QString q = effectiveQuery();
    // The table is read only while a search runs.
    const std::vector<SearchItem> found = q.isEmpty() ? std::vector<SearchItem>{} : this->found(q);
    QVariantList blocks;
    for (const auto& block : SettingsSearchTable::blocks()) {
        QVariantList rows;
        for (SettingsSection section : kit::visibleSections<SettingsSection>(block, q, found, titleOf))
            rows.append(describe(section));
        // Each block is wrapped in its own QVariant, because appending a QVariantList directly
        // would add its rows one by one and flatten the blocks.
        blocks.append(QVariant(rows));
    }
    return blocks;
}

QVariantList SettingsViewModel::results() const
{
    const QString q = effectiveQuery();
    if (q.isEmpty())
        return {};
    const auto found = this->found(q);
    QVariantList groups;
    for (const auto& group : kit::searchGroups<SettingsSection>(SettingsSearchTable::blocks(), q, found, titleOf)) {
        QVariantMap entry = describe(group.section);
        QVariantList items;
        for (const auto& item : group.items)
            items.append(QVariantMap{{"title", item.title}, {"subtitle", item.subtitle.value_or(QString())}});
        entry.insert("items", items);
        groups.append(entry);
    }
    return groups;
}

QString SettingsViewModel::healthProblem() const
{
    const auto problem = app_.healthProblem();
    return problem ? QString::fromStdString(*problem) : QString();
}

QVariantMap SettingsViewModel::texts() const
{
    return {{"searchPrompt", kitText("Search settings…")}, {"search", kitText("Search")}, {"back", kitText("Back")},
        {"forward", kitText("Forward")}, {"show", kitText("Show")},
        {"version", QString::fromStdString(KitStrings::localized("Version %@", app_.version()))},
        {"noResults", QString::fromStdString(KitStrings::localized("No Results for “%@”",
                          effectiveQuery().toStdString()))}};
}

void SettingsViewModel::go(const QString& section)
{
    if (const auto found = ui::settingsSection(section.toStdString()))
        app_.ui().settings.navigation.go(*found);
}

void SettingsViewModel::goBack()
{
    app_.ui().settings.navigation.goBack();
}

void SettingsViewModel::goForward()
{
    app_.ui().settings.navigation.goForward();
}

void SettingsViewModel::fixHealthProblem()
{
    app_.openHealthFix();
}

} // namespace orvane::settings
