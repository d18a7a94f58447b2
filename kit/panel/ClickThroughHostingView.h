#pragma once

// The content view of a floating panel: it holds the owner's root widget and
// tells the owner every time the content asks for a new size, so that the
// owner can resize the panel. Clicks act at once, also while another
// application is active (X11 delivers them to an inactive window).

#include <QWidget>
#include <functional>

namespace orvane::kit {

class ClickThroughHostingView : public QWidget {
    Q_OBJECT
public:
    explicit ClickThroughHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return rootView_; }
    // Every click acts, even while the panel's window is not active.
    bool acceptsFirstMouse() const { return true; }

    // Called after the content's size hint changed, on the main thread, once
    // per layout request and after the view's own handling of it.
    std::function<void()> onSizeChange;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* rootView_;
};

} // namespace orvane::kit
