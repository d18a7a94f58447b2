#pragma once

// The application's permanent presence on the desktop: a tray icon that
// follows the dictation and health state, and one menu rebuilt from the
// current state every time it opens. Where the desktop has no tray, the
// application keeps working through its hotkey, the controller says once
// how to reach the settings, and the icon appears when a tray host comes up
// later. Main thread only.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/menu/logic/StatusIcon.h"
#include "app/menu/logic/StatusMenuHost.h"
#include "app/menu/logic/StatusMenuContent.h"

class QMenu;
class QSystemTrayIcon;

namespace orvane::menu {
class QtMenu;
class TrayHostWatch;
} // namespace orvane::menu

namespace orvane::menu {

class StatusMenuController : public QObject {
    Q_OBJECT

public:
    // Said once when the desktop has no tray (title, detail).
    using NoticeSink = std::function<void(const std::string& title, const std::string& detail)>;

    struct Options {
        // Replaces the clipboard with plain text; the Qt clipboard when unset.
        std::function<void(const std::string&)> copyPlainText;
        // Asks for a file to transcribe; a file dialog when unset.
        std::function<std::optional<std::string>()> chooseFile;
        // Where the no-tray notice goes; a toast when unset.
        NoticeSink notice;
        // The time zone of the records' times; the system's when empty.
        std::string timeZone;
    };

    static const char* const noTrayTitle;
    static const char* const noTrayDetail;

    // Shows the icon (when the desktop has a tray) and starts following the
    // host's state. The host must outlive the controller.
    explicit StatusMenuController(StatusMenuHost& host, Options options = {}, QObject* parent = nullptr);
    ~StatusMenuController() override;

    bool trayAvailable() const;
    StatusIcon icon() const { return icon_; }
    // The menu as it would be built now.
    Menu content();
    // Rebuilds the menu's widgets from the current state (done on every opening).
    void rebuild();

    QSystemTrayIcon* trayIcon() const;
    QMenu* menu() const;

protected:
    // Follows the desktop's light or dark theme (a palette change).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTray();
    void sayNoTray();
    void updateIcon();
    void scheduleIconUpdate();
    void pickFile();
    MenuEnvironment environment();

    StatusMenuHost& host_;
    Options options_;
    std::unique_ptr<QtMenu> menu_;
    QPointer<QSystemTrayIcon> tray_;
    // Waits for a tray host while there is none.
    TrayHostWatch* trayWatch_ = nullptr;
    StatusIcon icon_ = StatusIcon::idle;
    QColor ink_;
    int observer_ = 0;
    bool iconUpdatePending_ = false;
    bool noticeGiven_ = false;
};

} // namespace orvane::menu
