#pragma once

// The view-model of one hotkey field: what it shows (the shortcut, or the
// prompt while it records, or its placeholder), its warnings and tooltip, and
// its two intents: a click (starts a recording, or cancels the one running
// in this field) and clearing. A recorded or cleared hotkey goes to the
// owner's `onChange`; the field never writes the settings itself. While it
// records, the global hotkeys are paused; every way out resumes them.
// The recording field is named in app.ui().settings.recordingHotkeyFor.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/settings/hotkey/HotkeyCapture.h"

namespace orvane {
class AppModel;
}

namespace orvane::settings {

class HotkeyFieldModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool hasHotkey READ hasHotkey NOTIFY changed)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY changed)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    // "accent" while recording, "secondary" for the placeholder, "orange" for
    // a compact field with warnings, else "primary".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    struct Options {
        bool allowNone = false;
        QString placeholder;
        bool compact = false;
        // The idle field's tooltip; empty: the default one.
        QString hint;
    };

    static constexpr const char* recordingText = "Нажми сочетание… Esc — отмена";

    // `id` names the slot as the settings do: "main", "pasteLast", "revert",
    // "mode-<uuid>". `spec` reads the hotkey assigned now.
    HotkeyFieldModel(AppModel& app, HotkeyCapture& capture, QString id, Options options,
        std::function<std::optional<HotkeySpec>()> spec, std::function<void(std::optional<HotkeySpec>)> onChange,
        QObject* parent = nullptr);
    ~HotkeyFieldModel() override;

    QString text() const;
    bool recording() const;
    bool hasHotkey() const { return spec_().has_value(); }
    bool showsClear() const;
    QStringList warnings() const;
    bool compact() const { return options_.compact; }
    QString tone() const;
    QString tooltip() const;

    // A click on the field.
    Q_INVOKABLE void activate();
    // The clear button.
    Q_INVOKABLE void clear();

signals:
    void changed();

private:
    void begin();

    AppModel& app_;
    HotkeyCapture& capture_;
    std::string id_;
    Options options_;
    std::function<std::optional<HotkeySpec>()> spec_;
    std::function<void(std::optional<HotkeySpec>)> onChange_;
    int uiObserver_ = 0;
    int settingsObserver_ = 0;
};

} // namespace orvane::settings
