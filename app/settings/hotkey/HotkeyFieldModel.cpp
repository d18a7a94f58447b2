/*
 * Backs one hotkey field in the views. Every property is computed afresh from the settings, the UI
 * state's recordingHotkeyFor and the owner's spec reader, and changed fires whenever either source
 * reports a change. A click begins a recording through the shared capture or cancels this field's
 * own. The completion clears the mark, resumes global hotkeys and passes a recorded spec to
 * onChange.
 */
#include "app/settings/hotkey/HotkeyFieldModel.h"

#include "app/shell/AppModel.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"

namespace orvane::settings {

namespace {

// Turns each conflict kind into the line shown to the user; the final empty return covers values
// outside the switch.
QString conflictLine(HotkeyConflict conflict)
{
    switch (conflict) {
    case HotkeyConflict::fnKey:
        return QStringLiteral("Fn не доходит до программ в X11 — такая клавиша не сработает. Выбери другую.");
    case HotkeyConflict::overview:
        return QStringLiteral("Super часто открывает обзор (GNOME) или меню приложений (KDE).");
    case HotkeyConflict::windowMenu:
        return QStringLiteral("Alt+Space открывает меню окна (GNOME, KDE, Xfce).");
    case HotkeyConflict::inputSourceSwitch:
        return QStringLiteral("Super+Space переключает раскладку в GNOME.");
    case HotkeyConflict::inputMethodToggle:
        return QStringLiteral("Ctrl+Space часто включает метод ввода (IBus, Fcitx).");
    case HotkeyConflict::windowSwitch:
        return QStringLiteral("Alt+Tab переключает окна.");
    case HotkeyConflict::terminal:
        return QStringLiteral("Ctrl+Alt+T открывает терминал.");
    case HotkeyConflict::plainKey:
        return QStringLiteral("Клавиша без Ctrl, Alt или Super будет мешать обычному набору текста.");
    }
    return {};
}

} // namespace

HotkeyFieldModel::HotkeyFieldModel(AppModel& app, HotkeyCapture& capture, QString id, Options options,
    std::function<std::optional<HotkeySpec>()> spec, std::function<void(std::optional<HotkeySpec>)> onChange,
    QObject* parent)
    : QObject(parent)
    , app_(app)
    , capture_(capture)
    , id_(id.toStdString())
    , options_(std::move(options))
    , spec_(std::move(spec))
    , onChange_(std::move(onChange))
{
    using Field = ui::SettingsUIState::Field;
    // Only a completed change of the recording mark matters. Both observers refresh every property
    // through the one changed signal.
    uiObserver_ = app_.ui().settings.observers().add([this](Field field, ui::Change change) {
        if (field == Field::recordingHotkeyFor && change == ui::Change::didChange)
            emit changed();
    });
    settingsObserver_ = app_.settingsStore().addObserver([this] { emit changed(); });
}

HotkeyFieldModel::~HotkeyFieldModel()
{
    // A field that goes away while it records abandons the recording.
    if (recording())
        capture_.cancel();
    // Both observers capture this, so they are removed with the ids kept at construction.
    app_.settingsStore().removeObserver(settingsObserver_);
    app_.ui().settings.observers().remove(uiObserver_);
}

bool HotkeyFieldModel::recording() const
{
    return app_.ui().settings.recordingHotkeyFor() == id_;
}

QString HotkeyFieldModel::text() const
{
    if (recording())
        return QString::fromUtf8(recordingText);
    if (const auto spec = spec_())
        return QString::fromStdString(CoreTexts::displayString(*spec));
    return options_.placeholder;
}

bool HotkeyFieldModel::showsClear() const
{
    return options_.allowNone && hasHotkey() && !recording();
}

QStringList HotkeyFieldModel::warnings() const
{
    const auto spec = spec_();
    if (!spec)
        return {};
    QStringList lines;
    if (const auto conflict = spec->conflict())
        lines << conflictLine(*conflict);
    // A spec that both conflicts and is shared gives two lines, the conflict first.
    if (SettingsQueries::hotkeyIsShared(app_.settingsStore().settings(), id_))
        lines << QStringLiteral("Это сочетание уже назначено другой команде — сработает только одна.");
    return lines;
}

QString HotkeyFieldModel::tone() const
{
    if (recording())
        return QStringLiteral("accent");
    if (!hasHotkey())
        return QStringLiteral("secondary");
    // Warnings tint only compact fields; a full field with warnings stays primary.
    return options_.compact && !warnings().isEmpty() ? QStringLiteral("orange") : QStringLiteral("primary");
}

QString HotkeyFieldModel::tooltip() const
{
    if (recording())
        return QStringLiteral("Отменить");
    // A compact field puts its warnings in the tooltip, joined by spaces, in place of the hint.
    if (options_.compact && hasHotkey()) {
        const QStringList lines = warnings();
        if (!lines.isEmpty())
            return lines.join(QLatin1Char(' '));
    }
    return options_.hint.isEmpty() ? QStringLiteral("Нажми, чтобы назначить другое сочетание") : options_.hint;
}

void HotkeyFieldModel::activate()
{
    if (recording())
        capture_.cancel();
    else
        begin();
}

void HotkeyFieldModel::clear()
{
    // Clearing only reports none to the owner; only showsClear checks allowNone.
    if (onChange_)
        onChange_(std::nullopt);
}

void HotkeyFieldModel::begin()
{
    // A recording in this or another field ends first (its completion runs).
    capture_.cancel();
    // The mark is set before the capture begins, so recording() is already true when the first key
    // arrives.
    app_.ui().settings.recordingHotkeyFor.set(id_);
    app_.hotkeys().isPaused = true;
    capture_.begin([this](std::optional<HotkeySpec> result) {
        app_.ui().settings.recordingHotkeyFor.set(std::nullopt);
        app_.hotkeys().isPaused = false;
        // A cancelled or Escaped recording changes nothing; onChange gets only a recorded spec.
        if (result && onChange_)
            onChange_(*result);
    });
}

} // namespace orvane::settings
