/*
 * Ties the tray icon and status menu to a StatusMenuHost. The root menu's aboutToShow runs
 * rebuild, which asks buildStatusMenu for fresh content, built with an environment of callbacks,
 * and hands it to QtMenu. Host status notifications and application palette changes both go
 * through scheduleIconUpdate, which merges them into one updateIcon on the next event-loop turn.
 * When no tray host is found at start, a TrayHostWatch waits and showTray runs once it reports
 * one; the no-tray notice is given at most once.
 */
#include "app/menu/StatusMenuController.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/menu/StatusIcons.h"
#include "app/menu/TrayHostWatch.h"
#include "app/menu/QtMenu.h"
#include "core/diagnostics/Log.h"
#include "core/engine/AudioFileTypes.h"
#include "core/updates/Updates.h"
#include "kit/changelog/WhatsNewWindow.h"
#include "kit/toast/Toast.h"

namespace orvane::menu {

const char* const StatusMenuController::noTrayTitle = "Значка Orvane в трее нет";
const char* const StatusMenuController::noTrayDetail
    = "Диктовка работает по горячей клавише. Чтобы открыть настройки, запусти Orvane ещё раз.";

StatusMenuController::StatusMenuController(StatusMenuHost& host, Options options, QObject* parent)
    : QObject(parent)
    , host_(host)
    , options_(std::move(options))
    , menu_(std::make_unique<QtMenu>())
{
    // Connected before any tray exists, so every later opening, from the tray or a popup, shows
    // the current state.
    connect(menu_->root(), &QMenu::aboutToShow, this, &StatusMenuController::rebuild);
    observer_ = host_.observeStatus([this] { scheduleIconUpdate(); });
    ink_ = statusIconInk(QGuiApplication::palette());
    qApp->installEventFilter(this);
    // Runs before any tray exists; it records icon_ and ink_, which showTray then uses.
    updateIcon();
    // The TrayHostWatch check comes first and && short-circuits, so Qt is asked about the system
    // tray only once a host is known to exist, since Qt settles that answer once per process.
    if (TrayHostWatch::present() && QSystemTrayIcon::isSystemTrayAvailable()) {
        showTray();
        return;
    }
    sayNoTray();
    // A panel started after the application (autostart at login) brings its
    // tray host later: the icon appears then.
    trayWatch_ = new TrayHostWatch(this);
    // The watch is deleted with deleteLater because this handler runs inside one of its own
    // methods. If Qt still reports no tray, nothing is shown and no new watch is made.
    trayWatch_->onAppeared([this] {
        trayWatch_->deleteLater();
        trayWatch_ = nullptr;
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        showTray();
    });
}

void StatusMenuController::showTray()
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Orvane"));
    // Uses the icon and ink that updateIcon already computed.
    tray_->setIcon(statusIconSet(icon_, ink_));
    // Filled before it is attached: the tray takes the submenus it finds
    // now, and they stay for the life of the menu.
    rebuild();
    tray_->setContextMenu(menu_->root());
    // Only a Trigger activation, a plain click, pops the menu up at the cursor; the context-menu
    // gesture is left to the tray's own use of setContextMenu.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            menu_->root()->popup(QCursor::pos());
    });
    tray_->show();
}

void StatusMenuController::sayNoTray()
{
    // noticeGiven_ limits the notice to a single time per controller.
    if (noticeGiven_)
        return;
    noticeGiven_ = true;
    // The notice is always logged; it then goes to the options' sink when one is set, and to a
    // toast otherwise.
    Log::info(std::string(noTrayTitle) + " — " + noTrayDetail);
    if (options_.notice)
        options_.notice(noTrayTitle, noTrayDetail);
    else
        kit::Toast::show(noTrayTitle, std::string(noTrayDetail), "exclamationmark.triangle");
}

StatusMenuController::~StatusMenuController()
{
    // qApp may already be gone when the controller is destroyed during application shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    // Removing the observer stops the host from calling into this destroyed object.
    host_.removeStatusObserver(observer_);
    // The tray is a child QObject, deleted only after menu_ has destroyed the root menu, so it
    // must let go of the menu first.
    if (tray_)
        tray_->setContextMenu(nullptr);
}

bool StatusMenuController::trayAvailable() const
{
    return tray_ != nullptr;
}

MenuEnvironment StatusMenuController::environment()
{
    MenuEnvironment environment;
    environment.releaseNotesTitle = WhatsNewWindow::menuTitle().toStdString();
    environment.updatesTitle = Updates::menuTitle();
    environment.now = Dates::now();
    environment.timeZone = options_.timeZone;
    // The default puts the text on the Qt clipboard as plain text.
    environment.copyPlainText = options_.copyPlainText ? options_.copyPlainText : [](const std::string& text) {
        // Plain text only, put there because the user chose the record.
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
    // The menu's pickFile callback holds only a guarded pointer, so choosing it after the
    // controller is gone does nothing.
    QPointer<StatusMenuController> self(this);
    environment.pickFile = [self] {
        if (self)
            self->pickFile();
    };
    environment.explain
        = [](const std::string& title, const std::string& detail) { kit::Toast::show(title, detail, "hand.raised"); };
    return environment;
}

Menu StatusMenuController::content()
{
    return buildStatusMenu(host_, environment());
}

void StatusMenuController::rebuild()
{
    menu_->show(content());
}

QSystemTrayIcon* StatusMenuController::trayIcon() const
{
    return tray_;
}

QMenu* StatusMenuController::menu() const
{
    return menu_->root();
}

void StatusMenuController::updateIcon()
{
    // Cleared first, so a notification that arrives during this update schedules another one.
    iconUpdatePending_ = false;
    const StatusIcon now = statusIcon(host_.overlayPhase(), host_.healthProblem());
    const QColor ink = statusIconInk(QGuiApplication::palette());
    // Skips the work only when state and ink are unchanged and a tray already shows an icon;
    // without a tray it still stores the new values.
    if (now == icon_ && ink == ink_ && tray_ && !tray_->icon().isNull())
        return;
    icon_ = now;
    ink_ = ink;
    if (tray_)
        tray_->setIcon(statusIconSet(icon_, ink_));
}

bool StatusMenuController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        scheduleIconUpdate();
    // The event is never swallowed, because the base filter returns false.
    return QObject::eventFilter(watched, event);
}

void StatusMenuController::scheduleIconUpdate()
{
    // Any number of notifications before the next event-loop turn give a single updateIcon. The
    // timer's context is this, so the call is dropped if the controller is deleted first.
    if (iconUpdatePending_)
        return;
    iconUpdatePending_ = true;
    QTimer::singleShot(0, this, [this] { updateIcon(); });
}

void StatusMenuController::pickFile()
{
    std::optional<std::string> path;
    if (options_.chooseFile) {
        path = options_.chooseFile();
    } else {
        QStringList patterns;
        // The dialog filter lists every known extension as a pattern: two extensions a and b give
        // "*.a *.b" inside the brackets.
        for (const std::string& extension : AudioFileTypes::extensions())
            patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Распознать аудиофайл"), {},
            QStringLiteral("Аудио и видео (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
        // An empty result means the dialog was cancelled, and nothing is transcribed.
        if (!chosen.isEmpty())
            path = chosen.toStdString();
    }
    if (path)
        host_.transcribeFile(*path);
}

} // namespace orvane::menu
