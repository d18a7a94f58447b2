#pragma once

// The general page: how the dictation key behaves, how text is inserted, where
// and how the recording pill is shown, and a few switches. Every property
// reads the settings store's document; every intent writes one field of it as
// one change (the live-preview menu makes two). Keeps no state of its own.
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/general/AppOverridesModel.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class GeneralSettingsModel : public QObject {
    Q_OBJECT
    // Indexes into the option lists below.
    Q_PROPERTY(int recordingStyle READ recordingStyle NOTIFY changed)
    Q_PROPERTY(int insertionMethod READ insertionMethod NOTIFY changed)
    Q_PROPERTY(bool restoreClipboard READ restoreClipboard NOTIFY changed)
    Q_PROPERTY(int restoreDelayMs READ restoreDelayMs NOTIFY changed)
    Q_PROPERTY(QString restoreDelayText READ restoreDelayText NOTIFY changed)
    Q_PROPERTY(bool addSpaceAfter READ addSpaceAfter NOTIFY changed)
    Q_PROPERTY(int overlayAnchor READ overlayAnchor NOTIFY changed)
    Q_PROPERTY(int overlayStyle READ overlayStyle NOTIFY changed)
    // The index of the shown line count among the options; -1 for a stored
    // count the menu does not offer (its title is still shown).
    Q_PROPERTY(int previewLinesIndex READ previewLinesIndex NOTIFY changed)
    Q_PROPERTY(QString previewLinesTitle READ previewLinesTitle NOTIFY changed)
    Q_PROPERTY(bool playSounds READ playSounds NOTIFY changed)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY changed)
    // Said after "Открыть" when the desktop has no autostart settings of its own.
    Q_PROPERTY(QString autostartNote READ autostartNote NOTIFY autostartNoteChanged)
    Q_PROPERTY(bool allowURLControl READ allowURLControl NOTIFY changed)
    Q_PROPERTY(bool sendErrorReports READ sendErrorReports NOTIFY changed)

    // Menus and tiles: [{value, title}], the values being positions; the
    // overlay's tiles also carry the stored "name" their previews draw.
    Q_PROPERTY(QVariantList recordingStyleOptions READ recordingStyleOptions CONSTANT)
    Q_PROPERTY(QVariantList insertionMethodOptions READ insertionMethodOptions CONSTANT)
    Q_PROPERTY(QString insertionMethodTitle READ insertionMethodTitle NOTIFY changed)
    Q_PROPERTY(QVariantList overlayAnchorOptions READ overlayAnchorOptions CONSTANT)
    Q_PROPERTY(QVariantList overlayStyleOptions READ overlayStyleOptions CONSTANT)
    Q_PROPERTY(QVariantList previewLinesOptions READ previewLinesOptions CONSTANT)
    Q_PROPERTY(AppOverridesModel* overrides READ overrides CONSTANT)
    // The three hotkey fields' view-models (none where the page is shown
    // without them).
    Q_PROPERTY(QObject* mainHotkey READ mainHotkey CONSTANT)
    Q_PROPERTY(QObject* pasteLastHotkey READ pasteLastHotkey CONSTANT)
    Q_PROPERTY(QObject* revertHotkey READ revertHotkey CONSTANT)
    Q_PROPERTY(QString reportsTitle READ reportsTitle CONSTANT)
    Q_PROPERTY(QString reportsExplanation READ reportsExplanation CONSTANT)

public:
    GeneralSettingsModel(SettingsStore& store, AppOverridesModel::Services apps, QObject* parent = nullptr);
    ~GeneralSettingsModel() override;

    int recordingStyle() const;
    int insertionMethod() const;
    bool restoreClipboard() const;
    int restoreDelayMs() const;
    QString restoreDelayText() const;
    bool addSpaceAfter() const;
    int overlayAnchor() const;
    int overlayStyle() const;
    int previewLinesIndex() const;
    QString previewLinesTitle() const;
    bool playSounds() const;
    bool launchAtLogin() const;
    QString autostartNote() const { return autostartNote_; }
    // Opens the desktop's settings of the programs started at login; gives
    // what to say instead when the desktop has none.
    void setOpenAutostartSettings(std::function<std::optional<std::string>()> open)
    {
        openAutostartSettings_ = std::move(open);
    }
    Q_INVOKABLE void openAutostartSettings();
    bool allowURLControl() const;
    bool sendErrorReports() const;

    static QStringList recordingStyleTitles();
    static QStringList insertionMethodTitles();
    static QStringList overlayAnchorTitles();
    static QStringList overlayAnchorNames();
    static QStringList overlayStyleTitles();
    static QStringList overlayStyleNames();
    static QStringList previewLinesTitles();
    static QVariantList recordingStyleOptions();
    static QVariantList insertionMethodOptions();
    QString insertionMethodTitle() const;
    static QVariantList overlayAnchorOptions();
    static QVariantList overlayStyleOptions();
    static QVariantList previewLinesOptions();
    AppOverridesModel* overrides() { return &overrides_; }
    QObject* mainHotkey() const { return hotkeyFields_.main.get(); }
    QObject* pasteLastHotkey() const { return hotkeyFields_.pasteLast.get(); }
    QObject* revertHotkey() const { return hotkeyFields_.revert.get(); }

    struct HotkeyFields {
        std::unique_ptr<QObject> main;
        std::unique_ptr<QObject> pasteLast;
        std::unique_ptr<QObject> revert;
    };
    // Given once, before the page is shown.
    void setHotkeyFields(HotkeyFields fields) { hotkeyFields_ = std::move(fields); }

    // What the hotkey fields report: the dictation hotkey cannot be removed
    // (nothing keeps it as it was); the other two store what they get,
    // nothing included.
    void mainHotkeyRecorded(const std::optional<HotkeySpec>& spec);
    void pasteLastHotkeyRecorded(const std::optional<HotkeySpec>& spec);
    void revertHotkeyRecorded(const std::optional<HotkeySpec>& spec);
    static QString reportsTitle();
    static QString reportsExplanation();

    Q_INVOKABLE void chooseRecordingStyle(int index);
    Q_INVOKABLE void chooseInsertionMethod(int index);
    Q_INVOKABLE void setRestoreClipboard(bool on);
    // A position of the delay slider; stored in steps of 50 within 150…2000.
    Q_INVOKABLE void slideRestoreDelay(double position);
    Q_INVOKABLE void setAddSpaceAfter(bool on);
    Q_INVOKABLE void chooseOverlayAnchor(int index);
    Q_INVOKABLE void chooseOverlayStyle(int index);
    // Turns the live preview on or off (one change), then, for a count of at
    // least one, stores the count (a second change).
    Q_INVOKABLE void choosePreviewLines(int index);
    Q_INVOKABLE void setPlaySounds(bool on);
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    Q_INVOKABLE void setAllowURLControl(bool on);
    Q_INVOKABLE void setSendErrorReports(bool on);

signals:
    void changed();
    void autostartNoteChanged();

private:
    const AppSettings& settings() const { return store_.settings(); }
    void write(const std::function<void(AppSettings&)>& edit);

    SettingsStore& store_;
    std::function<std::optional<std::string>()> openAutostartSettings_;
    QString autostartNote_;
    SettingsStore::ObserverId observer_;
    AppOverridesModel overrides_;
    HotkeyFields hotkeyFields_;
};

} // namespace orvane::settings
