/*
 * Turns the overlay model into a drawn pill or card and turns pointer input back into model calls.
 * Each change the model reports rebuilds a layout of painted items through build(), which sets the
 * ideal size, the window mask and the selectable text label before a repaint. Pointer events find
 * their item with itemAt: hovering writes the model's hovered button, and a press and release on
 * the same control runs that control's callback. A shake animation and a spinner timer only
 * repaint. The model observer is added in the constructor and removed in the destructor, so the
 * model must outlive the view.
 */
#include "app/overlay/OverlayView.h"

#include "app/overlay/PillColors.h"
#include "app/overlay/PillStyle.h"
#include "app/overlay/logic/OverlayViewRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvane::overlay {

namespace {

using Phase = OverlayModel::Phase;
namespace Rules = OverlayViewRules;

// Where a place in the shown lines (joined by line breaks) lies in the text
// they were made of. A place in a last line cut short by an ellipsis, from
// the ellipsis on, stands for the end of the text.
int sourcePlace(const QString& shown, const QString& source, const std::vector<int>& starts, int place)
{
    // Worked example: source "abcdef" shown as "ab" and "cd…" with starts {0, 2}. Place 4 skips
    // the first line (column 4 > 2, lineStart becomes 3) and gets column 1 in the second, which
    // matches "cde" for 2 characters, so it gives 2 + 1 = 3. Place 6, after the ellipsis, has
    // column 3 > 2 and gives the source's end, 6.
    const QStringList lines = shown.split('\n');
    int lineStart = 0;
    // The walk stops at the shorter of the shown lines and the starts, and a place past all of
    // them maps to the end of the source.
    for (int i = 0; i < lines.size() && i < static_cast<int>(starts.size()); ++i) {
        const QString& line = lines[i];
        const int column = place - lineStart;
        // A place on a line break counts as the end of the line before it, since column may equal
        // the line's size.
        if (column <= line.size()) {
            const int start = starts[static_cast<std::size_t>(i)];
            const QStringView there = QStringView(source).mid(start, line.size());
            int same = 0;
            while (same < line.size() && same < there.size() && line[same] == there[same])
                ++same;
            // Only the run of characters that match the source keeps its position. The ellipsis
            // and anything after it do not match, so they map to the end of the source.
            return column <= same ? start + column : static_cast<int>(source.size());
        }
        lineStart += static_cast<int>(line.size()) + 1;
    }
    return static_cast<int>(source.size());
}

} // namespace

// Both shake values start at the model's current count, so the view starts at rest and does not
// animate shakes that happened before it existed.
OverlayView::OverlayView(OverlayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , shakesShown_(model.shakes())
    , shakeAmount_(model.shakes())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    shake_ = new QVariantAnimation(this);
    // Every frame moves the pill's origin through shakeOffset, so the mask and the label must
    // follow it as well as the paint.
    shake_->setDuration(400);
    shake_->setEasingCurve(QEasingCurve::Linear);
    connect(shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shakeAmount_ = v.toDouble();
        updateMask();
        placeSelectableText();
        update();
    });
    spinner_ = new QTimer(this);
    spinner_->setInterval(100);
    connect(spinner_, &QTimer::timeout, this, [this] {
        // Eight spinner frames, one every 100 ms, so a full turn takes 0.8 s.
        spinnerStep_ = (spinnerStep_ + 1) % 8;
        update();
    });
    observer_ = model_.addObserver([this](OverlayModel::Field f, OverlayModel::Change c) { modelChanged(f, c); });
    rebuild();
}

OverlayView::~OverlayView()
{
    model_.removeObserver(observer_);
}

void OverlayView::modelChanged(OverlayModel::Field field, OverlayModel::Change change)
{
    // Only didChange notifications matter; every other kind of change is ignored.
    if (change != OverlayModel::Change::didChange)
        return;
    if (field == OverlayModel::Field::shakes) {
        shake_->stop();
        // Starting from the current amount lets a new shake continue smoothly from mid-animation
        // instead of jumping back.
        shake_->setStartValue(shakeAmount_);
        shake_->setEndValue(static_cast<double>(model_.shakes()));
        shakesShown_ = model_.shakes();
        shake_->start();
        return;
    }
    if (field == OverlayModel::Field::hoveredButton) {
        // Hover changes only repaint; the layout is not rebuilt.
        update();
        return;
    }
    rebuild();
}

const PillStyle& OverlayView::style() const
{
    return PillStyle::forID(model_.style());
}

void OverlayView::rebuild()
{
    layout_ = build();
    // The ideal size is the pill plus the 16-point margin on each side: a 200×40 pill gives
    // 232×72.
    QSizeF ideal(layout_.pill.width() + 2 * margin, layout_.pill.height() + 2 * margin);
    bool spinning = model_.phase() == Phase::transcribing || model_.phase() == Phase::processing;
    // The spinner runs only while the phase is transcribing or processing, and it is stopped in
    // every other phase.
    if (spinning && !spinner_->isActive())
        spinner_->start();
    else if (!spinning)
        spinner_->stop();
    bool changed = ideal != ideal_;
    ideal_ = ideal;
    // Geometry updates and the size handler fire only when the ideal size really changed.
    if (changed) {
        updateGeometry();
        if (sizeChanged_)
            sizeChanged_();
    }
    updateMask();
    placeSelectableText();
    update();
}

void OverlayView::placeSelectableText()
{
    const auto& selectable = layout_.selectable;
    // The label is hidden rather than deleted, and it is created once on first need and then
    // reused.
    if (!selectable || model_.phase() == Phase::hidden) {
        if (selectable_)
            selectable_->hide();
        return;
    }
    if (!selectable_) {
        selectable_ = new QLabel(this);
        selectable_->setObjectName(QStringLiteral("pendingText"));
        selectable_->setTextFormat(Qt::PlainText);
        selectable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A label has no menu of its own: the card gives it the menu of a
        // read-only text.
        selectable_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(selectable_, &QLabel::customContextMenuRequested, this, &OverlayView::openTextMenu);
        selectable_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        selectable_->setCursor(Qt::IBeamCursor);
    }
    // The palette is set on every placement, so the text colour follows PillColors::primary() each
    // time the layout is rebuilt.
    QPalette palette = selectable_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, PillColors::primary());
    selectable_->setPalette(palette);
    selectable_->setFont(selectable->font);
    // When the text is unchanged the label is not given it again.
    if (selectable_->text() != selectable->text)
        selectable_->setText(selectable->text);
    // The label's rectangle is in pill coordinates, and the pill origin includes the shake offset,
    // so the label moves with the shaking pill.
    selectable_->setGeometry(selectable->rect.translated(pillOrigin()).toAlignedRect());
    selectable_->show();
}

QLabel* OverlayView::pendingText() const
{
    return selectable_ && !selectable_->isHidden() ? selectable_ : nullptr;
}

QSizeF OverlayView::idealSize() const
{
    return ideal_;
}

QSize OverlayView::sizeHint() const
{
    return {static_cast<int>(std::ceil(ideal_.width())), static_cast<int>(std::ceil(ideal_.height()))};
}

bool OverlayView::isCard() const
{
    return layout_.card;
}

QPointF OverlayView::pillOrigin() const
{
    // While the text stands above the row, the pill sits at the bottom: y = height − 16 − pill
    // height. Otherwise it sits at y = 16.
    double y = model_.textAbove() ? height() - margin - layout_.pill.height() : margin;
    return {margin + shakeOffset(), y};
}

QRectF OverlayView::pillRect() const
{
    QPointF o = pillOrigin();
    // The shake offset is removed again here, so this rectangle is the pill's resting place.
    return {o.x() - shakeOffset(), o.y(), layout_.pill.width(), layout_.pill.height()};
}

double OverlayView::shakeOffset() const
{
    return Rules::shakeOffset(shakeAmount_);
}

void OverlayView::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    updateMask();
    update();
}

void OverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
    placeSelectableText();
}

void OverlayView::updateMask()
{
    // The mask goes on the top-level window: only a window's own shape lets
    // what lies below show through without a compositor.
    QWidget* top = window();
    // A translucent window needs no cut-out, so any old mask is cleared.
    if (translucent_) {
        top->clearMask();
        return;
    }
    QPointF o = pillOrigin();
    QPainterPath shape = style().backgroundShape(QRectF(QPointF(0, 0), layout_.pill), layout_.card);
    shape.translate(o);
    // The outline is drawn over the clip shape's edge: keep half a point more.
    QPainterPath outer = pillShape(QRectF(o, layout_.pill).adjusted(-0.5, -0.5, 0.5, 0.5), layout_.card);
    QRegion region(outer.united(shape).toFillPolygon().toPolygon());
    // The mask is built in this widget's coordinates and shifted by the widget's offset inside the
    // top-level window.
    top->setMask(region.translated(mapTo(top, QPoint(0, 0))));
}

// --- painting ---

void OverlayView::paintEvent(QPaintEvent*)
{
    // A hidden overlay paints nothing, not even its background.
    if (model_.phase() == Phase::hidden)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPointF o = pillOrigin();
    QRectF pill(QPointF(0, 0), layout_.pill);
    const PillStyle& s = style();

    p.translate(o);
    if (translucent_) {
        // Shadow: black at 0.14, softened over 10 points, 4 down.
        QPainterPath shape = pillShape(pill, layout_.card);
        // Five rings (i = 10, 8, 6, 4, 2), each grown by i/2 and shifted 4 down, each at alpha 255
        // × 0.14 / 5 ≈ 7. The overlaps stack up, so the shadow is darkest near the pill.
        for (int i = 10; i >= 1; i -= 2) {
            QPainterPath spread = pillShape(pill.adjusted(-i / 2.0, -i / 2.0 + 4, i / 2.0, i / 2.0 + 4), layout_.card);
            p.fillPath(spread, QColor(0, 0, 0, static_cast<int>(255 * 0.14 / 5)));
        }
        (void)shape;
    }
    paintPillBackground(p, s, pill, layout_.card, translucent_);

    // Items are painted in layout order, so later items cover earlier ones; the outline is drawn
    // last, over everything.
    for (const auto& item : layout_.items)
        item.paint(p, item.rect);

    s.outline(p, pill, layout_.card);
}

// --- pointer ---

const OverlayView::Item* OverlayView::itemAt(QPointF point) const
{
    // Points become pill coordinates, and the first item in layout order that holds the point
    // wins.
    QPointF local = point - pillOrigin();
    for (const auto& item : layout_.items) {
        // Items without a control are decoration only and never take the pointer.
        if (item.control == Control::none)
            continue;
        if (!item.rect.contains(local))
            continue;
        if (item.hit == HitArea::rectangle)
            return &item;
        QPainterPath area;
        if (item.hit == HitArea::circle) {
            area.addEllipse(item.rect);
        } else {
            // A capsule's corner radius is half its height, so its ends are fully round.
            double r = item.rect.height() / 2;
            area.addRoundedRect(item.rect, r, r);
        }
        if (area.contains(local))
            return &item;
    }
    return nullptr;
}

namespace {

// Only these four controls have a model button. Hovering any other control writes nothing to the
// model's hovered button.
std::optional<PillButton> pillButton(OverlayView::Control control)
{
    switch (control) {
    case OverlayView::Control::cancel: return PillButton::cancel;
    case OverlayView::Control::pause: return PillButton::pause;
    case OverlayView::Control::confirm: return PillButton::confirm;
    case OverlayView::Control::dismiss: return PillButton::dismiss;
    default: return std::nullopt;
    }
}

} // namespace

void OverlayView::setHovered(Control control)
{
    if (control == under_)
        return;
    Control left = under_;
    under_ = control;
    // Enter the new button first, then leave the old one only if it is still
    // the hovered one: moving straight across keeps the new one hovered.
    if (auto entered = pillButton(control))
        model_.setHoveredButton(entered);
    if (auto was = pillButton(left); was && model_.hoveredButton() == was)
        model_.setHoveredButton(std::nullopt);
    update();
}

void OverlayView::mouseMoveEvent(QMouseEvent* event)
{
    const Item* item = itemAt(event->position());
    setHovered(item ? item->control : Control::none);
}

void OverlayView::leaveEvent(QEvent*)
{
    setHovered(Control::none);
}

void OverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Item* item = itemAt(event->position());
    // under_ is set directly rather than through setHovered, so a press does not change the
    // model's hovered button.
    pressed_ = item ? item->control : Control::none;
    under_ = pressed_;
    if (pressed_ == Control::modeMenu) {
        // The mode menu opens on press. Clearing pressed_ keeps the release that follows from
        // opening it a second time.
        pressed_ = Control::none;
        openModeMenu();
    }
    update();
}

void OverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Item* item = itemAt(event->position());
    Control released = item ? item->control : Control::none;
    Control pressed = pressed_;
    pressed_ = Control::none;
    update();
    // A click counts only when the release lands on the same control as the press; dragging off a
    // control cancels it.
    if (pressed != Control::none && released == pressed)
        activate(pressed);
}

bool OverlayView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Item* item = itemAt(help->pos());
        if (item && !item->help.isEmpty())
            QToolTip::showText(help->globalPos(), item->help, this);
        else
            QToolTip::hideText();
        // The tooltip event is always consumed: it shows the item's help, or hides any tooltip
        // when there is none.
        return true;
    }
    return QWidget::event(event);
}

void OverlayView::activate(Control control)
{
    // Each control looks its callback up at the click.
    auto run = [](const OverlayModel::Callback& callback) {
        // Calling a copy keeps the callback alive even if running it replaces the model's
        // callback.
        if (OverlayModel::Callback copy = callback)
            copy();
    };
    switch (control) {
    case Control::cancel: run(model_.onCancel()); break;
    case Control::pause: run(model_.onPauseToggle()); break;
    case Control::confirm: run(model_.onConfirm()); break;
    case Control::dismiss:
    // The no control shares the dismiss callback.
    case Control::no: run(model_.onDismiss()); break;
    case Control::insert: run(model_.onInsert()); break;
    case Control::copy: run(model_.onCopy()); break;
    case Control::retry: run(model_.onRetry()); break;
    case Control::learn: run(model_.onLearn()); break;
    case Control::modeMenu: openModeMenu(); break;
    case Control::none: break;
    }
}

void OverlayView::openModeMenu()
{
    auto face = controlRect(Control::modeMenu);
    // With no mode menu face in the current layout, nothing opens.
    if (!face)
        return;
    // menu_ is a QPointer, so it is null again once a menu has closed and deleted itself.
    if (menu_)
        menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& choice : model_.modeChoices()) {
        QAction* action = menu_->addAction(QString::fromStdString(choice.name));
        action->setCheckable(true);
        action->setChecked(model_.currentModeID() && *model_.currentModeID() == choice.id);
        Uuid id = choice.id;
        // The selection callback is read from the model when the item is triggered, not when the
        // menu is built.
        connect(action, &QAction::triggered, this, [this, id] {
            if (OverlayModel::ModeCallback callback = model_.onSelectMode())
                callback(id);
        });
    }
    // The menu drops from the bottom-left corner of the face, which is given in widget coordinates
    // and includes the shake offset.
    menu_->popup(mapToGlobal(face->bottomLeft().toPoint()));
}

void OverlayView::openTextMenu(QPoint at)
{
    if (!selectable_)
        return;
    // The menu belongs to the label and deletes itself when it closes.
    auto* menu = new QMenu(selectable_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("Копировать"));
    // Copy is enabled only if text was already selected when the menu opened; the handler checks
    // the selection again.
    copy->setEnabled(selectable_->hasSelectedText());
    // The selected part of the text as dictated: without the breaks of the
    // shown lines, and whole where the selection takes in the ellipsis.
    connect(copy, &QAction::triggered, this, [this] {
        const auto& shown = layout_.selectable;
        if (!selectable_ || !selectable_->hasSelectedText() || !shown)
            return;
        const int from = selectable_->selectionStart();
        // The selection's end in the shown text is its start plus the length of the selected text,
        // line breaks included.
        const int to = from + static_cast<int>(selectable_->selectedText().size());
        const int start = sourcePlace(shown->text, shown->source, shown->starts, from);
        const int end = sourcePlace(shown->text, shown->source, shown->starts, to);
        // If the end maps before the start, the length is clamped to zero, which copies an empty
        // text.
        QGuiApplication::clipboard()->setText(shown->source.mid(start, std::max(0, end - start)));
    });
    QAction* all = menu->addAction(QStringLiteral("Выделить всё"));
    connect(all, &QAction::triggered, this, [this] {
        if (selectable_)
            selectable_->setSelection(0, static_cast<int>(selectable_->text().size()));
    });
    menu->popup(selectable_->mapToGlobal(at));
}

std::optional<QRectF> OverlayView::controlRect(Control control) const
{
    // The first item with this control gives its rectangle, moved into widget coordinates together
    // with the shake offset.
    for (const auto& item : layout_.items)
        if (item.control == control)
            return item.rect.translated(pillOrigin());
    return std::nullopt;
}

QString OverlayView::help(Control control) const
{
    for (const auto& item : layout_.items)
        if (item.control == control)
            return item.help;
    // A control that is not on show has an empty tooltip.
    return {};
}

} // namespace orvane::overlay
