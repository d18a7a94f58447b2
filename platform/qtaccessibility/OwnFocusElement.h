#pragma once

// An element of this process's own windows, read through Qt's input-method
// queries and written with an input-method commit, the way an input method
// types into any Qt text field (line edits and Qt Quick text fields alike).
// The application element knows the focused field and the focused window; a
// field element reads and edits one text object; a window element has a frame.

#include <QPointer>

#include "platform/Accessibility.h"

class QObject;
class QWindow;

namespace orvane {

class OwnFocusElement final : public AccessibleElement {
public:
    enum class Kind { application, field, window };

    static ElementRef application();

    OwnFocusElement(Kind kind, QObject* object);

    bool isSame(const AccessibleElement& other) const override;
    ElementRef focusedElement() override;
    ElementRef focusedWindow() override;
    ElementRef parent() override { return nullptr; }
    std::optional<std::string> role() override;
    std::optional<bool> isEditable() override;
    bool acceptsTextEdits() override;
    std::optional<std::string> documentURL() override { return std::nullopt; }
    std::optional<ScreenRect> frame() override;
    std::optional<std::string> text() override;
    std::optional<std::int64_t> caretOffset() override;
    std::optional<TextSpan> selection() override;
    std::optional<std::string> selectedText() override;
    std::optional<ScreenRect> bounds(TextSpan span) override;
    bool insertAtCaret(const std::string& text) override;

private:
    // The field while it still has the keyboard focus and takes text input.
    QObject* liveField() const;

    Kind kind_;
    QPointer<QObject> object_;
};

} // namespace orvane
