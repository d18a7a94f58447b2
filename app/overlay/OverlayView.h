#pragma once

// The content of the floating overlay: one widget for one overlay model. For
// the model's phase it draws a pill (one row) or a card (a recording with
// extra lines, a notice, an error), and reports clicks and menu choices back
// through the model's callbacks. It writes only the hovered button. Every
// decorative element comes from the pill style the model names.

#include "app/overlay/logic/OverlayModel.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace orvane::overlay {

class PillStyle;

class OverlayView : public QWidget {
public:
    // The controls of the pill and the card.
    enum class Control { none, cancel, pause, confirm, dismiss, modeMenu, insert, copy, retry, learn, no };

    static constexpr double margin = 16;

    explicit OverlayView(OverlayModel& model, QWidget* parent = nullptr);
    ~OverlayView() override;

    // The pill's ideal size with the 16-point margin on every side.
    QSizeF idealSize() const;
    QSize sizeHint() const override;
    // Where the pill stands in the widget (pinned to the top, or to the bottom
    // while the text stands above the row).
    QRectF pillRect() const;
    bool isCard() const;
    // Called after every change of the ideal size.
    void setSizeChangeHandler(std::function<void()> handler) { sizeChanged_ = std::move(handler); }
    // Without a compositor the window cannot be see-through: the background is
    // drawn opaque and the window is cut to the pill's shape.
    void setTranslucent(bool translucent);
    bool translucent() const { return translucent_; }

    // The widget rectangle of a control now on show; none when it is not.
    std::optional<QRectF> controlRect(Control control) const;
    // The tooltip of a control now on show.
    QString help(Control control) const;
    // Runs a control as a click would.
    void activate(Control control);
    // The mode menu of the last click on the menu face (for tests).
    QMenu* modeMenu() const { return menu_; }
    // The not-inserted text of the card, shown where the user can select part
    // of it (the selection goes to the primary selection) and copy it from its
    // context menu; null while none is shown.
    QLabel* pendingText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where a control takes clicks: its whole rectangle, the circle inscribed
    // in it (round buttons), or the capsule filling it (card buttons).
    enum class HitArea { rectangle, circle, capsule };
    struct Item {
        using Paint = std::function<void(QPainter&, const QRectF&)>;
        Item(QRectF rect, Paint paint, Control control = Control::none, QString help = {},
            HitArea hit = HitArea::rectangle)
            : rect(rect)
            , paint(std::move(paint))
            , control(control)
            , help(std::move(help))
            , hit(hit)
        {
        }
        QRectF rect; // in pill coordinates
        Paint paint;
        Control control = Control::none;
        QString help;
        HitArea hit = HitArea::rectangle;
    };
    // Text drawn by a label of its own, so that it can be selected.
    struct SelectableText {
        QRectF rect;  // in pill coordinates
        QString text; // the lines as shown, joined by line breaks
        QFont font;
        QString source;          // the text before it was broken into lines
        std::vector<int> starts; // where each shown line starts in the source
    };
    struct Layout {
        QSizeF pill;
        bool card = false;
        std::vector<Item> items;
        std::optional<SelectableText> selectable;
    };

    void modelChanged(OverlayModel::Field field, OverlayModel::Change change);
    void rebuild();
    Layout build() const;
    void buildRecording(Layout& layout, double left, double top) const;
    double buildRecordingRow(Layout& layout, double left, double top) const;
    double buildRecordingLines(Layout& layout, double left, double top) const;
    void buildNotice(Layout& layout, double left, double top) const;
    QSizeF buildOneRow(Layout& layout, double left, double top) const;
    const PillStyle& style() const;
    QPointF pillOrigin() const;
    double shakeOffset() const;
    const Item* itemAt(QPointF widgetPoint) const;
    void setHovered(Control control);
    void updateMask();
    void placeSelectableText();
    void openModeMenu();
    // The not-inserted text's menu at a point of the text: copy the
    // selection, select all.
    void openTextMenu(QPoint at);

    OverlayModel& model_;
    OverlayModel::ObserverId observer_ = 0;
    Layout layout_;
    QSizeF ideal_;
    std::function<void()> sizeChanged_;
    bool translucent_ = true;
    Control under_ = Control::none;
    Control pressed_ = Control::none;
    int shakesShown_ = 0;
    double shakeAmount_ = 0;
    QVariantAnimation* shake_ = nullptr;
    QTimer* spinner_ = nullptr;
    int spinnerStep_ = 0;
    QPointer<QMenu> menu_;
    QLabel* selectable_ = nullptr;
};

} // namespace orvane::overlay
