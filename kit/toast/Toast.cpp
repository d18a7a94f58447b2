#include "kit/toast/Toast.h"

#include "kit/panel/ScreenHelpers.h"
#include "kit/toast/ToastRules.h"
#include "kit/toast/ToastView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace orvane::kit {

namespace {

Scheduler* theScheduler = nullptr;

// Marks the window of a notice, so that assistive technologies get it as an
// alert and a screen reader reads it out as it appears.
constexpr const char* noticeProperty = "orvaneNotice";

QAccessibleInterface* noticeAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->property(noticeProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    return nullptr;
}

void markAsNotice(QWidget& window)
{
    static const bool installed = [] {
        QAccessible::installFactory(&noticeAccessible);
        return true;
    }();
    (void)installed;
    // Before anything asks for the window's accessible interface, which is
    // made once and kept.
    window.setProperty(noticeProperty, true);
}
std::shared_ptr<Toast>& currentToast()
{
    static std::shared_ptr<Toast> toast;
    return toast;
}

void animateOpacity(QWidget* window, double to, double seconds, std::function<void()> finished = nullptr)
{
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setEndValue(to);
    if (finished)
        QObject::connect(animation, &QPropertyAnimation::finished, window, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void Toast::setScheduler(Scheduler& scheduler)
{
    theScheduler = &scheduler;
}

void Toast::reset()
{
    if (auto& toast = currentToast()) {
        toast->panel_->hide();
        toast.reset();
    }
    theScheduler = nullptr;
}

Toast* Toast::current()
{
    return currentToast().get();
}

Toast::Toast(std::unique_ptr<FloatingPanel> panel, std::string announcement)
    : panel_(std::move(panel))
    , announcement_(std::move(announcement))
{
}

Toast::~Toast() = default;

void Toast::show(const std::string& title, const std::optional<std::string>& detail, const std::string& symbol)
{
    // 1. The notice on screen goes at once, without a fade.
    if (auto& old = currentToast())
        old->panel_->hide();

    // 2–3. The view and its panel.
    QWidget* view = ToastView::make(title, detail, symbol);
    const QSize size = view->size();
    auto panel = std::make_unique<FloatingPanel>(
        QRect(QPoint(0, 0), size), FloatingPanel::statusBarLevel, false, false, true, false, false, false);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->setParent(panel.get());

    markAsNotice(*panel);
    const std::string spoken = ToastRules::announcement(title, detail);
    panel->setAccessibleName(QString::fromStdString(spoken));
    auto toast = std::shared_ptr<Toast>(new Toast(std::move(panel), spoken));
    // 4. It is the current one now.
    currentToast() = toast;

    // 5. Centred 60 points above the bottom of the screen under the mouse.
    QScreen* screen = ScreenHelpers::underMouse();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    FloatingPanel& window = *toast->panel_;
    window.setGeometry(ToastRules::placement(area, size));

    // 6–8. Shown without activating anything, announced (an alert that
    // appears is read out), faded in.
    window.setWindowOpacity(0.0);
    window.orderFront();
    QAccessibleEvent event(&window, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    animateOpacity(&window, 1.0, ToastRules::fadeInSeconds);

    // 9–10. Gone after its time, unless replaced meanwhile.
    if (theScheduler) {
        std::weak_ptr<Toast> weak = toast;
        theScheduler->after(ToastRules::displaySeconds(detail), [weak] {
            auto self = weak.lock();
            if (self && currentToast() == self)
                fadeOut(self);
        });
    }
}

void Toast::fadeOut(const std::shared_ptr<Toast>& toast)
{
    FloatingPanel* window = toast->panel_.get();
    std::weak_ptr<Toast> weak = toast;
    animateOpacity(window, 0.0, ToastRules::fadeOutSeconds, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->panel_->hide();
        if (currentToast() == self)
            currentToast().reset();
    });
}

} // namespace orvane::kit
