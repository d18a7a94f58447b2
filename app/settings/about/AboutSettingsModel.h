#pragma once

// The about page: the version, usage statistics over the stored history, the log
// and data folders, running the first-run guide again, the update settings
// and release notes, and resetting every setting after a confirmation. Before
// a reset writes anything, the current settings document is kept in a dated
// file beside the defaults file, and the confirmation says where. Main
// thread only.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/about/AboutRules.h"
#include "app/uistate/UIState.h"
#include "core/common/Dates.h"
#include "core/history/UsageStats.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class AboutSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // Four maps with "value", "label", "symbol" and "color".
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY statsChanged)
    // Whether this build updates itself; when not, the update controls are
    // hidden and `updatesHow` says how a new version comes.
    Q_PROPERTY(bool updatesItself READ updatesItself CONSTANT)
    Q_PROPERTY(QString updatesHow READ updatesHow CONSTANT)
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesTitle READ updatesTitle CONSTANT)
    Q_PROPERTY(QString updatesHint READ updatesHint CONSTANT)
    Q_PROPERTY(QString checkTitle READ checkTitle CONSTANT)
    Q_PROPERTY(bool showResetConfirm READ showResetConfirm NOTIFY resetChanged)
    Q_PROPERTY(QString resetConfirmTitle READ resetConfirmTitle CONSTANT)
    // Where the settings will be kept before the reset.
    Q_PROPERTY(QString resetConfirmText READ resetConfirmText NOTIFY resetChanged)
    // After a reset: where the settings were kept, or why nothing was reset.
    Q_PROPERTY(QString resetResult READ resetResult NOTIFY resetChanged)

public:
    struct Services {
        SettingsStore& store;
        ui::UIState& ui;
        // Reads the statistics of every stored record (the month: those
        // dated the given date or later) off the main thread, and hands them
        // to the handler on the main thread.
        std::function<void(Date, std::function<void(AboutRules::Statistics)>)> readStatistics;
        // Calls the handler whenever the records change; gives back what
        // stops it. May be empty.
        std::function<std::function<void()>(std::function<void()>)> observeRecords;
        std::vector<UsageStats::Engine> engines;
        std::function<Date()> now;
        std::string version;
        std::filesystem::path logDirectory;
        std::filesystem::path supportDirectory;
        // Where the settings are kept before a reset (beside the defaults
        // file); empty: settings that live in memory only, nothing to keep.
        std::filesystem::path backupDirectory;
        std::function<void(const std::filesystem::path&)> openFolder;
        std::function<void()> activateApplication;
        // Opens a window by identifier; may be empty (no window opens).
        std::function<void(const std::string&)> openWindow;
        // Whether the build updates itself (its updater runs).
        std::function<bool()> updatesItself;
        std::function<bool()> automaticChecks;
        std::function<void(bool)> setAutomaticChecks;
        std::function<void()> checkForUpdates;
        std::function<void()> showReleaseNotes;
    };

    explicit AboutSettingsModel(Services services, QObject* parent = nullptr);
    ~AboutSettingsModel() override;

    QString versionText() const;
    QVariantList tiles() const;
    bool updatesItself() const { return services_.updatesItself && services_.updatesItself(); }
    static QString updatesHow();
    bool automaticChecks() const;
    static QString updatesTitle();
    static QString updatesHint();
    static QString checkTitle();
    bool showResetConfirm() const { return services_.ui.settings.showResetConfirm(); }
    static QString resetConfirmTitle();
    QString resetConfirmText() const;
    QString resetResult() const { return resetResult_; }

    Q_INVOKABLE void openLogFolder();
    Q_INVOKABLE void openDataFolder();
    // Back to the first step of the guide, the application to the front, the
    // guide's window open.
    Q_INVOKABLE void restartOnboarding();
    Q_INVOKABLE void setAutomaticChecks(bool on);
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void showReleaseNotes();
    Q_INVOKABLE void askReset();
    // The dialog went away without a reset.
    Q_INVOKABLE void dismissReset();
    // Keeps the settings in the dated file, then resets them; a copy that
    // cannot be written leaves every setting as it was.
    Q_INVOKABLE void confirmReset();

public slots:
    // The application's records changed: the statistics are read again.
    void recordsChanged();

signals:
    void statsChanged();
    void updatesChanged();
    void resetChanged();

private:
    Services services_;
    // The newest statistics read; none until the first answer.
    std::optional<AboutRules::Statistics> statistics_;
    // Only the answer to the newest reading counts.
    std::uint64_t reading_ = 0;
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_;
    std::function<void()> stopObservingRecords_;
    std::filesystem::path pendingBackup_;
    QString resetResult_;
};

} // namespace orvane::settings
