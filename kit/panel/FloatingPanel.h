#pragma once

// A small frameless window that floats above the windows of other
// applications without ever taking the keyboard focus from them: the
// recording overlay and the toasts live in one. It is shown on every desktop,
// stays up while the application is inactive, and is configured once, when it
// is made. Main thread only.

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace orvane::kit {

class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    // Window levels as the callers name them; anything above `normalLevel`
    // stays above ordinary windows.
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    static constexpr int statusBarLevel = 25;

    // `frame` is the panel's rectangle in screen coordinates. `focusable`:
    // whether the panel may take the keyboard focus at all. `clickable`:
    // false lets every click fall through to the window below. `shadow`:
    // whether the owner's content should draw a shadow (there is no window
    // shadow without a compositor). `transient`: kept for the owner; X11 has no
    // such behaviour. `movable`: can be dragged by its background. `resizable`:
    // can be resized from its edges (there is never a title bar).
    FloatingPanel(QRect frame, int level, bool focusable, bool clickable, bool shadow, bool transient, bool movable,
        bool resizable, QWidget* parent = nullptr);
    ~FloatingPanel() override;

    int level() const { return level_; }
    bool canBecomeKey() const { return focusable_; }
    bool canBecomeMain() const { return false; }
    bool isClickable() const { return clickable_; }
    bool hasShadow() const { return shadow_; }
    bool isTransient() const { return transient_; }
    bool isMovable() const { return movable_; }
    bool isResizable() const { return resizable_; }

    // Shows the panel without activating the application or the panel.
    void orderFront();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Edges resizeEdgesAt(QPoint position) const;

    int level_;
    bool focusable_;
    bool clickable_;
    bool shadow_;
    bool transient_;
    bool movable_;
    bool resizable_;
    bool watchingWindow_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace orvane::kit
