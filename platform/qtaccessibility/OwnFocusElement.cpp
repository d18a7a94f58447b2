/*
 * Presents the application's own focused text field to the accessibility layer. An application
 * element hands out window and field elements for whatever has focus now; a field element answers
 * only while liveField finds it still focused and still taking input, and otherwise returns
 * nullopt. Values come from the object's Qt properties where it has them, else from input-method
 * queries sent to it as events, and text is inserted by sending an input-method commit.
 */
#include "platform/qtaccessibility/OwnFocusElement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include "platform/input/TextRoles.h"

namespace orvane {
namespace {

QVariant query(QObject* field, Qt::InputMethodQuery what)
{
    // The event is delivered synchronously, so the field has filled in its answer when sendEvent
    // returns.
    QInputMethodQueryEvent event(what);
    QCoreApplication::sendEvent(field, &event);
    return event.value(what);
}

bool takesText(QObject* object)
{
    // A null object, or one that declines input-method events, is not a text field.
    return object && query(object, Qt::ImEnabled).toBool();
}

// The whole text of a field: its "text" property where it has one (line
// edits, Qt Quick text fields and areas), else what the input method sees.
QString wholeText(QObject* field)
{
    const QVariant text = field->property("text");
    if (text.isValid())
        return text.toString();
    return query(field, Qt::ImSurroundingText).toString();
}

ScreenRect toScreen(const QRectF& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

ElementRef OwnFocusElement::application()
{
    return std::make_shared<OwnFocusElement>(Kind::application, qApp);
}

OwnFocusElement::OwnFocusElement(Kind kind, QObject* object)
    : kind_(kind)
    , object_(object)
{
}

bool OwnFocusElement::isSame(const AccessibleElement& other) const
{
    const auto* own = dynamic_cast<const OwnFocusElement*>(&other);
    // A null object_ never compares equal, even to the same element.
    return own && own->kind_ == kind_ && own->object_ == object_ && object_;
}

QObject* OwnFocusElement::liveField() const
{
    // Every field query fails once focus has moved elsewhere, so a stale element cannot read
    // another object.
    if (kind_ != Kind::field || !object_ || QGuiApplication::focusObject() != object_.data())
        return nullptr;
    return takesText(object_) ? object_.data() : nullptr;
}

ElementRef OwnFocusElement::focusedElement()
{
    // Only the application element has a focused child; a window or field yields nullptr.
    if (kind_ != Kind::application)
        return nullptr;
    QObject* focus = QGuiApplication::focusObject();
    if (!takesText(focus))
        return nullptr;
    return std::make_shared<OwnFocusElement>(Kind::field, focus);
}

ElementRef OwnFocusElement::focusedWindow()
{
    if (kind_ != Kind::application || !QGuiApplication::focusWindow())
        return nullptr;
    return std::make_shared<OwnFocusElement>(Kind::window, QGuiApplication::focusWindow());
}

std::optional<std::string> OwnFocusElement::role()
{
    switch (kind_) {
    case Kind::application: return "application";
    case Kind::window: return "frame";
    case Kind::field: break;
    }
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    const auto hints = static_cast<Qt::InputMethodHints>(query(field, Qt::ImHints).toInt());
    // A field with the hidden-text hint reports the password role.
    return hints.testFlag(Qt::ImhHiddenText) ? TextRoles::password : "text";
}

std::optional<bool> OwnFocusElement::isEditable()
{
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    return !query(field, Qt::ImReadOnly).toBool();
}

bool OwnFocusElement::acceptsTextEdits()
{
    return isEditable().value_or(false);
}

std::optional<ScreenRect> OwnFocusElement::frame()
{
    if (kind_ == Kind::window) {
        auto* window = qobject_cast<QWindow*>(object_.data());
        if (!window)
            return std::nullopt;
        // The window's geometry including its frame, already in screen coordinates.
        return toScreen(QRectF(window->frameGeometry()));
    }
    if (!liveField() || !QGuiApplication::focusWindow())
        return std::nullopt;
    // The input method knows where the field is, in the focused window.
    QInputMethod* method = QGuiApplication::inputMethod();
    // The clip rectangle is in the focused window's coordinates; only its top-left is mapped to
    // the screen and the size is kept.
    const QRectF area = method->inputItemClipRectangle();
    const QPoint origin = QGuiApplication::focusWindow()->mapToGlobal(area.topLeft().toPoint());
    return toScreen(QRectF(origin, area.size()));
}

std::optional<std::string> OwnFocusElement::text()
{
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    return wholeText(field).toStdString();
}

std::optional<std::int64_t> OwnFocusElement::caretOffset()
{
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    const QVariant position = field->property("cursorPosition");
    return position.isValid() ? position.toLongLong() : query(field, Qt::ImCursorPosition).toLongLong();
}

std::optional<TextSpan> OwnFocusElement::selection()
{
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    const QVariant start = field->property("selectionStart");
    const QVariant end = field->property("selectionEnd");
    // Properties give start and end: a start of 2 and an end of 5 becomes offset 2, length 3.
    if (start.isValid() && end.isValid())
        return TextSpan{start.toLongLong(), end.toLongLong() - start.toLongLong()};
    const std::int64_t caret = query(field, Qt::ImCursorPosition).toLongLong();
    const std::int64_t anchor = query(field, Qt::ImAnchorPosition).toLongLong();
    // Caret and anchor may stand in either order: caret 7 and anchor 3 give offset 3, length 4.
    return TextSpan{std::min(caret, anchor), std::abs(caret - anchor)};
}

std::optional<std::string> OwnFocusElement::selectedText()
{
    QObject* field = liveField();
    if (!field)
        return std::nullopt;
    return query(field, Qt::ImCurrentSelection).toString().toStdString();
}

std::optional<ScreenRect> OwnFocusElement::bounds(TextSpan)
{
    // Only the caret's place is known: it stands for any span near it.
    if (!liveField() || !QGuiApplication::focusWindow())
        return std::nullopt;
    // The span is ignored: the caret rectangle answers for any span.
    const QRectF caret = QGuiApplication::inputMethod()->cursorRectangle();
    const QPoint origin = QGuiApplication::focusWindow()->mapToGlobal(caret.topLeft().toPoint());
    return toScreen(QRectF(origin, caret.size()));
}

bool OwnFocusElement::insertAtCaret(const std::string& text)
{
    QObject* field = liveField();
    if (!field || query(field, Qt::ImReadOnly).toBool())
        return false;
    const QString inserted = QString::fromStdString(text);
    const QString before = wholeText(field);
    QInputMethodEvent commit;
    // The field takes the commit as typed input at its caret.
    commit.setCommitString(inserted);
    QCoreApplication::sendEvent(field, &commit);
    const QString after = wholeText(field);
    // Success is judged from the text itself: it must have changed and contain the inserted
    // string, so inserting an empty string returns false.
    return after != before && after.contains(inserted);
}

} // namespace orvane
