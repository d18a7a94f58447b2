/*
 * Connects the platform-free AppWindowsModel to Qt widgets: each public AppWindows call first
 * records the widget in QtDesktop, then forwards the widget's id to the model. The model, built
 * over the QtDesktop as its Desktop, later calls back with those ids to raise, activate, hide or
 * watch windows. An id is the widget's address cast to AppWindowsModel::WindowId, so both sides
 * name a window without sharing widget types. QtDesktop keeps guarded pointers to every remembered
 * window and to the last one, plus one CloseWatcher per watched id.
 */
#include "kit/windows/AppWindows.h"

#include "kit/panel/Ewmh.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace orvane::kit {

namespace {

// Reverses idOf; the cast does no checking, so the id must have come from idOf.
QWidget* widgetOf(AppWindowsModel::WindowId id)
{
    return reinterpret_cast<QWidget*>(id);
}

AppWindowsModel::WindowId idOf(QWidget* widget)
{
    return reinterpret_cast<AppWindowsModel::WindowId>(widget);
}

// Calls back when a watched window is hidden (closed, in Qt's terms) or destroyed.
class CloseWatcher : public QObject {
public:
    // The callback runs on a non-spontaneous hide or on destruction, whichever comes first.
    CloseWatcher(QWidget* window, std::function<void()> closing)
        : window_(window)
        , closing_(std::move(closing))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { fire(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous hides come from the window system rather than from the application, so they
        // do not count as a close.
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous())
            fire();
        // Returning false lets the window still receive the event.
        return false;
    }

private:
    void fire()
    {
        // std::exchange empties closing_ before the call, so a hide followed by destruction calls
        // back only once.
        if (auto closing = std::exchange(closing_, nullptr))
            closing();
    }
    QWidget* window_;
    std::function<void()> closing_;
};

} // namespace

class AppWindows::QtDesktop final : public AppWindowsModel::Desktop {
public:
    ActivationPolicy policy() const override { return policy_; }
    // Quit-on-last-window-closed is switched off on every call, whatever the policy.
    void setPolicy(ActivationPolicy policy) override
    {
        policy_ = policy;
        // A tray application never quits because its last window closed.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void hideApplication() override
    {
        // What is left of the application (dialogs not tracked) goes away;
        // the window manager gives the focus to the window below.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = widget->windowType();
            // Only an exact Qt::Window or Qt::Dialog is hidden; tool windows, popups and the like
            // keep their state.
            if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog))
                widget->hide();
        }
    }
    void requestActivation() override
    {
        if (QWidget* window = frontmost()) {
            window->raise();
            window->activateWindow();
        }
    }
    bool isActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }
    void forceActivation() override
    {
        // Skipped when the widget has no native window yet, since Ewmh::forceActivate needs its
        // QWindow.
        if (QWidget* window = frontmost(); window && window->windowHandle())
            Ewmh::forceActivate(window->windowHandle());
    }
    bool bringToFront(AppWindowsModel::WindowId id) override
    {
        // Ids never remembered, and windows already destroyed (their QPointer is null), report
        // false.
        auto it = alive_.find(id);
        if (it == alive_.end() || !it->second)
            return false;
        QWidget* window = it->second;
        window->show();
        window->raise();
        window->activateWindow();
        // Later requestActivation and forceActivation calls then aim at this window first.
        last_ = window;
        return true;
    }
    void watchClose(AppWindowsModel::WindowId id, std::function<void()> closing) override
    {
        QWidget* window = widgetOf(id);
        // Assigning destroys any earlier watcher for the same id, so its callback never runs.
        watchers_[id] = std::make_unique<CloseWatcher>(window, std::move(closing));
    }
    // Destroying the watcher drops its event filter and its destroyed connection, so the callback
    // cannot run afterwards.
    void unwatchClose(AppWindowsModel::WindowId id) override { watchers_.erase(id); }

    void remember(QWidget* window)
    {
        // Entries are never removed; a destroyed widget stays as a null QPointer that frontmost
        // and bringToFront skip.
        alive_[idOf(window)] = window;
        last_ = window;
    }

private:
    // Falls back to the first visible window in the map's id order (address order), not the order
    // windows were shown.
    QWidget* frontmost() const
    {
        if (last_ && last_->isVisible())
            return last_;
        for (const auto& [id, window] : alive_) {
            if (window && window->isVisible())
                return window;
        }
        return nullptr;
    }

    ActivationPolicy policy_ = ActivationPolicy::accessory;
    std::map<AppWindowsModel::WindowId, QPointer<QWidget>> alive_;
    std::map<AppWindowsModel::WindowId, std::unique_ptr<CloseWatcher>> watchers_;
    QPointer<QWidget> last_;
};

// desktop_ is declared first, so it is built before the model that holds a reference to it and
// destroyed after it.
AppWindows::AppWindows(Scheduler& scheduler)
    : desktop_(std::make_unique<QtDesktop>())
    , model_(std::make_unique<AppWindowsModel>(*desktop_, scheduler))
{
}

// Defaulted here, where QtDesktop is a complete type that the unique_ptr can delete.
AppWindows::~AppWindows() = default;

void AppWindows::setHidesAppWhenLastCloses(bool hides)
{
    model_->hidesAppWhenLastCloses = hides;
}

bool AppWindows::hidesAppWhenLastCloses() const
{
    return model_->hidesAppWhenLastCloses;
}

void AppWindows::show(QWidget* window)
{
    desktop_->remember(window);
    model_->show(idOf(window));
}

void AppWindows::track(QWidget* window)
{
    desktop_->remember(window);
    model_->track(idOf(window));
}

void AppWindows::untrack(QWidget* window)
{
    // The widget stays remembered by the desktop; only the model stops counting it.
    model_->untrack(idOf(window));
}

void AppWindows::activate(QWidget* window, std::function<void()> done)
{
    if (window)
        desktop_->remember(window);
    // A null window reaches the model as no id.
    model_->activate(window ? std::optional(idOf(window)) : std::nullopt, std::move(done));
}

void AppWindows::hold()
{
    model_->hold();
}

void AppWindows::release()
{
    model_->release();
}

bool AppWindows::hasOpenWindows() const
{
    return model_->hasOpenWindows();
}

bool AppWindows::isIdle() const
{
    return model_->isIdle();
}

void AppWindows::returnToMenuBarIfIdle()
{
    model_->returnToMenuBarIfIdle();
}

ActivationPolicy AppWindows::policy() const
{
    return desktop_->policy();
}

} // namespace orvane::kit
