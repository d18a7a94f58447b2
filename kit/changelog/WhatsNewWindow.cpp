/*
 * Owns the one release-notes dialog. showIfUpdated and showHistory choose the releases and title
 * through WhatsNew, and show builds a fresh QDialog around a WhatsNewView, centres it and hands it
 * to the present_ hook. The previous dialog is closed and deleted later before a new one is made,
 * and the last one stays owned until the next show.
 */
#include "kit/changelog/WhatsNewWindow.h"

#include "core/changelog/WhatsNew.h"
#include "kit/changelog/WhatsNewView.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orvane {

namespace {

void presentByDefault(QDialog* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

WhatsNewWindow::WhatsNewWindow(nlohmann::json info)
    : info_(std::move(info))
    , present_(presentByDefault)
{
}

WhatsNewWindow::~WhatsNewWindow() = default;

void WhatsNewWindow::setPresent(Present present)
{
    // An empty function restores the default, so present_ is always callable in show.
    present_ = present ? std::move(present) : Present(presentByDefault);
}

QString WhatsNewWindow::menuTitle()
{
    return QString::fromStdString(WhatsNew::localized("What's New…"));
}

std::string WhatsNewWindow::currentVersion() const
{
    return WhatsNew::currentVersion(info_);
}

void WhatsNewWindow::rememberIfFresh(WhatsNewTracker& tracker)
{
    WhatsNew::rememberIfFresh(tracker, currentVersion());
}

void WhatsNewWindow::showIfUpdated(const std::optional<Changelog>& changelog, WhatsNewTracker& tracker)
{
    const auto releases = WhatsNew::takeUpdate(changelog, tracker, currentVersion());
    // No window opens when nothing is new since the last seen version.
    if (!releases.empty())
        show(releases, WhatsNew::localized("What's New"));
}

void WhatsNewWindow::showHistory(const std::optional<Changelog>& changelog)
{
    show(WhatsNew::history(changelog), WhatsNew::localized("Change History"));
}

void WhatsNewWindow::show(const std::vector<Changelog::Release>& releases, const std::string& title)
{
    if (window_) {
        window_->close();
        // The old window may be in the middle of delivering an event.
        window_.release()->deleteLater();
    }
    const QString heading = QString::fromStdString(WhatsNew::heading(title, WhatsNew::applicationName(info_)));

    auto window = std::make_unique<QDialog>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QString::fromStdString(title));
    window->setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The button closes whichever dialog window_ holds when it is clicked; the dialog is owned by
    // window_, so it never outlives the captured this.
    layout->addWidget(new WhatsNewView(heading, releases, [this] {
        if (window_)
            window_->close();
    }));
    window->resize(460, 420);
    // Centres the frame on the primary screen's available area; with no screen the dialog keeps
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Ownership moves into window_ before presenting, so window() already returns the dialog while
    // the present hook runs.
    window_ = std::move(window);
    present_(window_.get());
}

} // namespace orvane
