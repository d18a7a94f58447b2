#pragma once

// One AT-SPI object as an AccessibleElement.

#include <memory>
#include <string>

#include "platform/Accessibility.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane {

class AtspiElement final : public AccessibleElement {
public:
    // Takes a reference of its own. `toolkit` is shared by the elements of one
    // application: -1 not yet asked, 1 Qt, 0 any other.
    static ElementRef wrap(AtspiAccessible* object, std::shared_ptr<int> toolkit);
    ~AtspiElement() override;

    bool isSame(const AccessibleElement& other) const override;
    ElementRef focusedElement() override;
    ElementRef focusedWindow() override;
    ElementRef parent() override;
    std::optional<std::string> role() override;
    std::optional<bool> isEditable() override;
    bool acceptsTextEdits() override;
    std::optional<std::string> documentURL() override;
    std::optional<ScreenRect> frame() override;
    std::optional<std::string> text() override;
    std::optional<std::int64_t> caretOffset() override;
    std::optional<TextSpan> selection() override;
    std::optional<std::string> selectedText() override;
    std::optional<ScreenRect> bounds(TextSpan span) override;
    bool insertAtCaret(const std::string& text) override;

    AtspiElement(AtspiAccessible* object, std::shared_ptr<int> toolkit);
    AtspiAccessible* object() const { return object_; }

private:
    bool isQt();
    ElementRef child(AtspiAccessible* object);
    // Offsets between UTF-16 units and the toolkit's units, over the current text.
    std::int64_t toUtf16(const std::string& text, std::int64_t native);
    std::int64_t toNative(const std::string& text, std::int64_t utf16);
    std::optional<std::pair<std::int64_t, std::int64_t>> nativeSelection();
    bool verifyAndPlaceCaret(const std::string& expected, std::int64_t caretUtf16);

    AtspiAccessible* object_;
    std::shared_ptr<int> toolkit_;
};

} // namespace orvane
