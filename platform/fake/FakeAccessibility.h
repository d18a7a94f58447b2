/*
 * Test doubles for the accessibility and active-application interfaces. Each `FakeElement` answers
 * every query straight from a public field, and `FakeAccessibility` looks applications up by pid
 * in `apps` and records wakes and the last noted focus. Elements link to each other only through
 * the shared pointers a test assigns (`parentElement`, `focus`, `window`), so a tree exists only
 * as far as a test builds it.
 */
#pragma once

// An accessibility tree for tests: elements are plain records the test sets
// up and changes; a value left empty reads as absent.

#include <functional>
#include <map>
#include <memory>

#include "core/common/TextServices.h"
#include "platform/Accessibility.h"
#include "platform/ActiveApplication.h"

namespace orvane {

class FakeElement final : public AccessibleElement, public std::enable_shared_from_this<FakeElement> {
public:
    std::optional<std::string> roleName;
    std::optional<bool> editable;
    bool editsText = false;
    std::optional<std::string> url;
    std::optional<ScreenRect> rect;
    std::optional<std::string> value;      // text(); none: unreadable
    std::optional<TextSpan> selectionSpan; // none: unreadable
    bool refusesInsert = false;
    std::function<std::optional<ScreenRect>(TextSpan)> boundsOf;
    std::shared_ptr<FakeElement> parentElement;
    std::shared_ptr<FakeElement> focus;  // of an application element
    std::shared_ptr<FakeElement> window; // of an application element
    int inserts = 0;

    // Created through make_shared, so that `shared_from_this` in `noteFocused` has an owner to
    // share.
    static std::shared_ptr<FakeElement> make() { return std::make_shared<FakeElement>(); }
    static std::shared_ptr<FakeElement> field(std::string role, std::string text = {})
    {
        auto e = make();
        e->roleName = std::move(role);
        e->editable = true;
        e->editsText = true;
        // The caret sits at the end of the text. Its UTF-16 length is taken before `text` is moved
        // into `value`.
        e->selectionSpan = TextSpan{static_cast<std::int64_t>(TextServices::utf16Length(text)), 0};
        e->value = std::move(text);
        return e;
    }

    // Compares identity, not contents: two elements with the same fields are different.
    bool isSame(const AccessibleElement& other) const override { return &other == this; }
    ElementRef focusedElement() override { return focus; }
    ElementRef focusedWindow() override { return window; }
    ElementRef parent() override { return parentElement; }
    std::optional<std::string> role() override { return roleName; }
    std::optional<bool> isEditable() override { return editable; }
    bool acceptsTextEdits() override { return editsText; }
    std::optional<std::string> documentURL() override { return url; }
    std::optional<ScreenRect> frame() override { return rect; }
    std::optional<std::string> text() override { return value; }
    std::optional<std::int64_t> caretOffset() override
    {
        // The caret is the end of the selection, so a selection {2, 3} reports 5.
        return selectionSpan ? std::optional<std::int64_t>(selectionSpan->start + selectionSpan->length) : std::nullopt;
    }
    std::optional<TextSpan> selection() override { return selectionSpan; }
    std::optional<std::string> selectedText() override;
    std::optional<ScreenRect> bounds(TextSpan span) override { return boundsOf ? boundsOf(span) : std::nullopt; }
    // Replaces the selection (UTF-16 offsets) with the text and puts the caret after it.
    bool insertAtCaret(const std::string& text) override;
};

class FakeAccessibility final : public Accessibility {
public:
    bool trusted = true;
    std::map<std::int32_t, std::shared_ptr<FakeElement>> apps;
    std::vector<std::pair<std::int32_t, bool>> wakes; // pid of the woken application, enhanced

    bool isTrusted() override { return trusted; }
    ElementRef application(std::int32_t pid) override
    {
        auto it = apps.find(pid);
        // An unknown pid gives a null element.
        return it == apps.end() ? nullptr : it->second;
    }
    void wake(AccessibleElement& application, bool enhanced) override
    {
        // Logs the pid of each entry that holds this very element. An element not in `apps` leaves
        // no record.
        for (const auto& [pid, app] : apps)
            if (app.get() == &application)
                wakes.emplace_back(pid, enhanced);
    }
    // The element noted last, whatever the application.
    ElementRef noted;
    void noteFocused(AccessibleElement& element) override
    {
        // Elements of other types are ignored and leave `noted` as it was.
        if (auto* fake = dynamic_cast<FakeElement*>(&element))
            noted = fake->shared_from_this();
    }
    // The application argument is ignored.
    ElementRef lastFocused(AccessibleElement&) override { return noted; }
};

class FakeActiveApplication final : public ActiveApplicationSource {
public:
    std::optional<ActiveApplication> app;
    std::optional<ActiveApplication> frontmost() override { return app; }
};

} // namespace orvane
