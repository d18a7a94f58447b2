#pragma once

// What text insertion and the correction watch need of the accessibility
// tree of other applications. Every read gives none (or false) when it fails,
// times out or the element is gone. Text offsets and lengths are counted in
// UTF-16 code units whatever the target's toolkit counts in; rectangles are
// screen coordinates, origin at the top left, y growing downwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct TextSpan {
    std::int64_t start = 0; // UTF-16 code units
    std::int64_t length = 0;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

class AccessibleElement;
using ElementRef = std::shared_ptr<AccessibleElement>;

class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    // The same object of the same application.
    virtual bool isSame(const AccessibleElement& other) const = 0;

    // Of an application element: the element with the keyboard focus and the
    // active window that holds it.
    virtual ElementRef focusedElement() = 0;
    virtual ElementRef focusedWindow() = 0;

    virtual ElementRef parent() = 0;
    // The role's name ("text", "entry", "password text", "document web", …).
    virtual std::optional<std::string> role() = 0;
    virtual std::optional<bool> isEditable() = 0;
    // Whether the element's text can be changed through the interface.
    virtual bool acceptsTextEdits() = 0;
    // The address of the page of a web document.
    virtual std::optional<std::string> documentURL() = 0;
    virtual std::optional<ScreenRect> frame() = 0;

    virtual std::optional<std::string> text() = 0;
    virtual std::optional<std::int64_t> caretOffset() = 0;
    // The selection, or the caret with length 0 when nothing is selected.
    virtual std::optional<TextSpan> selection() = 0;
    virtual std::optional<std::string> selectedText() = 0;
    virtual std::optional<ScreenRect> bounds(TextSpan span) = 0;

    // Replaces the selection with the text, or inserts it at the caret; true
    // only when the field reads back with the text in place.
    virtual bool insertAtCaret(const std::string& text) = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Whether the session exposes other applications' accessibility trees.
    virtual bool isTrusted() = 0;
    // The application element of a process; null when it has none.
    virtual ElementRef application(std::int32_t pid) = 0;
    // Asks the application to expose its full tree (for the browsers that
    // build it on demand); failures are ignored.
    virtual void wake(AccessibleElement& application, bool enhanced) = 0;
    // Notes an element a focus read found focused.
    virtual void noteFocused(AccessibleElement& element) = 0;
    // The element of `application` that last had the keyboard focus, as the
    // service reported and the reads found it, though it may show no focus
    // now; null when none is known.
    virtual ElementRef lastFocused(AccessibleElement& application) = 0;
};

} // namespace orvane
