/*
 * Derives a row's status line and buttons from a ModelManager status through plain functions, then
 * wraps them in a QObject for QML. The view-model reads the status and the active engine afresh on
 * each property read, and emits changed on any manager or settings notification. Actions go back
 * through the same actions rule, so the buttons shown and the actions accepted come from one
 * function. The setup bar is a child model built from the same engine entry.
 */
#include "app/settings/models/LocalModelRow.h"

#include <QVariantMap>

#include "core/engine/EngineID.h"
#include "core/settings/SettingsSections.h"

namespace orvane {

namespace LocalModelRow {

using Case = ModelManager::Status::Case;
using settings::Tone;

StatusLine statusLine(const ModelManager::Status& status)
{
    switch (status.kind()) {
    // Each case fills kind, text, symbol name and tone, in that order.
    case Case::ready: return {StatusLine::Kind::label, "Готова", "checkmark.circle.fill", Tone::ok};
    case Case::readyWithNote: return {StatusLine::Kind::label, status.text(), "checkmark.circle", Tone::warn};
    case Case::downloading:
    // While downloading or preparing, the setup bar replaces the line, so text and symbol stay
    // empty.
    case Case::preparing: return {StatusLine::Kind::setupBar, {}, {}, Tone::off};
    case Case::notDownloaded: return {StatusLine::Kind::label, "Не скачана", "arrow.down.circle", Tone::off};
    case Case::needsKey: return {StatusLine::Kind::text, "Нужен ключ", {}, Tone::off};
    case Case::unavailable: return {StatusLine::Kind::text, status.text(), {}, Tone::warn};
    }
    // Reached only for a value outside the listed cases. It gives a default line: label kind,
    // empty text and off tone.
    return {};
}

std::vector<Button> actions(const ModelManager::Status& status, bool active, std::string_view engineID)
{
    // Button fields in order: action, title, symbol, tooltip, prominent, destructive.
    const Button makeActive{Action::activate, "Сделать активной", {}, {}, false, false};
    const Button download{Action::download, "Скачать", {}, {}, false, false};
    std::vector<Button> buttons;
    switch (status.kind()) {
    case Case::ready:
        if (!active) {
            buttons.push_back(makeActive);
        }
        // The appleSpeech engine never gets a trash button, so remove is never offered for it.
        if (engineID != EngineID::appleSpeech) {
            buttons.push_back({Action::remove, {}, "trash", "Удалить модель с диска", false, true});
        }
        break;
    case Case::readyWithNote:
        if (!active) {
            buttons.push_back(makeActive);
        }
        // A usable engine that carries a note still offers download, next to activate when it is
        // not active.
        buttons.push_back(download);
        break;
    case Case::notDownloaded: {
        // A model that is not downloaded offers only download, styled prominent. It offers no
        // activate even when inactive.
        auto prominent = download;
        prominent.prominent = true;
        buttons.push_back(prominent);
        break;
    }
    case Case::downloading:
    case Case::preparing:
    case Case::needsKey:
    case Case::unavailable: break;
    }
    return buttons;
}

bool dotClickable(const ModelManager::Status& status)
{
    return status.isUsable();
}

bool isRecommended(std::string_view engineID)
{
    // Compares with a default-built RecognitionPrefs, so the badge follows the default and not the
    // user's current choice.
    return engineID == RecognitionPrefs{}.activeEngineID;
}

} // namespace LocalModelRow

namespace settings {

namespace {

// These names are the strings that trigger compares against. A value outside the cases gives an
// empty name, which matches no button.
std::string_view actionName(LocalModelRow::Action action)
{
    switch (action) {
    case LocalModelRow::Action::activate: return "activate";
    case LocalModelRow::Action::download: return "download";
    case LocalModelRow::Action::remove: return "remove";
    }
    return "";
}

QString qt(std::string_view text)
{
    // The size is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LocalModelRowModel::LocalModelRowModel(
    SettingsStore& settings, ModelManager& models, EngineInfo entry, std::function<double()> now, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , models_(models)
    , entry_(entry)
    , setupBar_(models, std::move(entry), false, std::move(now))
{
    // Any manager field change emits, because status, buttons and the dot all derive from the
    // status.
    modelsObserver_ = models_.addObserver([this](ModelManager::Field) { emit changed(); });
    settingsObserver_ = settings_.addObserver([this] { emit changed(); });
}

LocalModelRowModel::~LocalModelRowModel()
{
    // Both observers capture this, so they are removed before the model goes away.
    models_.removeObserver(modelsObserver_);
    settings_.removeObserver(settingsObserver_);
}

ModelManager::Status LocalModelRowModel::status() const
{
    return models_.status(entry_.id);
}

LocalModelRow::StatusLine LocalModelRowModel::line() const
{
    return LocalModelRow::statusLine(status());
}

QString LocalModelRowModel::engineID() const { return qt(entry_.id); }
QString LocalModelRowModel::name() const { return qt(entry_.name); }
QString LocalModelRowModel::bestFor() const { return qt(entry_.bestFor); }
QString LocalModelRowModel::sizeText() const { return qt(entry_.sizeText); }
bool LocalModelRowModel::recommended() const { return LocalModelRow::isRecommended(entry_.id); }

bool LocalModelRowModel::active() const
{
    // Reads the current settings on each call, so activate is seen here only after the store's
    // observer fires.
    return settings_.settings().recognition.activeEngineID == entry_.id;
}

bool LocalModelRowModel::dotClickable() const
{
    return LocalModelRow::dotClickable(status());
}

QString LocalModelRowModel::statusKind() const
{
    switch (line().kind) {
    case LocalModelRow::StatusLine::Kind::label: return QStringLiteral("label");
    case LocalModelRow::StatusLine::Kind::text: return QStringLiteral("text");
    case LocalModelRow::StatusLine::Kind::setupBar: return QStringLiteral("setupBar");
    }
    // Reached only for a kind outside the listed cases.
    return {};
}

QString LocalModelRowModel::statusText() const { return qt(line().text); }
QString LocalModelRowModel::statusSymbol() const { return qt(line().symbol); }
QString LocalModelRowModel::statusTone() const { return qt(toneName(line().tone)); }

QVariantList LocalModelRowModel::buttons() const
{
    QVariantList list;
    // Built from the current status and active flag at each read. The list is never cached, so it
    // cannot go stale.
    for (const auto& button : LocalModelRow::actions(status(), active(), entry_.id)) {
        list.append(QVariantMap{{"action", qt(actionName(button.action))}, {"title", qt(button.title)},
            {"symbol", qt(button.symbol)}, {"tooltip", qt(button.tooltip)}, {"prominent", button.prominent},
            {"destructive", button.destructive}});
    }
    return list;
}

void LocalModelRowModel::activate()
{
    // Copies the whole settings, changes one field and writes once, so observers see a single
    // change.
    auto next = settings_.settings();
    next.recognition.activeEngineID = entry_.id;
    settings_.set(std::move(next));
}

void LocalModelRowModel::download()
{
    // The manager receives the current settings along with the engine id.
    models_.download(entry_.id, settings_.settings());
}

void LocalModelRowModel::remove()
{
    models_.deleteModel(entry_.id);
}

void LocalModelRowModel::trigger(const QString& action)
{
    // Only what the row offers now is done: a stale click does nothing.
    for (const auto& button : LocalModelRow::actions(status(), active(), entry_.id)) {
        // Example: QML sends "remove" after the status has moved to downloading. actions then
        // lists nothing, the loop ends, and nothing is done.
        if (qt(actionName(button.action)) != action) {
            continue;
        }
        switch (button.action) {
        case LocalModelRow::Action::activate: activate(); break;
        case LocalModelRow::Action::download: download(); break;
        case LocalModelRow::Action::remove: remove(); break;
        }
        return;
    }
}

void LocalModelRowModel::clickDot()
{
    // The usability rule is checked again here, so a click on a dot QML still shows as enabled
    // does nothing once the engine is unusable.
    if (dotClickable()) {
        activate();
    }
}

} // namespace settings
} // namespace orvane
