/*
 * Compares and reads focus snapshots. capture asks the frontmost application for its accessibility
 * element, then for its focused element and window, and classifies that element; a full capture
 * also adds the caret, the frame and the page address. drift compares an earlier snapshot with a
 * later one, and equality matches elements by identity through sameElement.
 */
#include "platform/input/FocusContext.h"

#include "platform/input/AppIDs.h"
#include "platform/input/TextRoles.h"

namespace orvane {

namespace {

// Two null refs count as the same element, and one null with one non-null as different; otherwise
// it takes the same pointer, or an element that the other reports as the same.
bool sameElement(const ElementRef& a, const ElementRef& b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || a->isSame(*b);
}

// An absolute address: a scheme of letters, digits, "+", "-", "." starting
// with a letter, then ":" and something after it.
bool parsesAsURL(const std::string& text)
{
    // Example: "mailto:x" has its colon at 6, its scheme passes and no whitespace follows, so it
    // is true; ":x", "abc:" and text without any colon fail here.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The first scheme character must be a letter, and later ones may also be digits, "+", "-"
        // or ".", so "1a:b" fails and "a1:b" passes.
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    // Any space, newline or tab anywhere rejects the text, so a sentence that merely contains a
    // colon is not taken for an address.
    for (char c : text)
        if (c == ' ' || c == '\n' || c == '\t')
            return false;
    return true;
}

bool hasHeight(const std::optional<ScreenRect>& r)
{
    // A missing rectangle, or one 1 unit tall or less, counts as not measured.
    return r && r->height > 1;
}

} // namespace

std::optional<FocusContext::Drift> FocusContext::drift(const FocusContext& current) const
{
    // An earlier snapshot without an application has nothing to drift from.
    if (!pid)
        return std::nullopt;
    if (!current.pid || *current.pid != *pid)
        return Drift::appChanged;
    // A window change is reported only when both snapshots know their window; a window missing on
    // either side is not a change.
    if (focusedWindow && current.focusedWindow && !sameElement(focusedWindow, current.focusedWindow))
        return Drift::windowChanged;
    // Leaving a text field needs a focused element in the current snapshot, so losing the element
    // entirely is not reported as leaving.
    if (current.focusedElement && isTextInput && !current.isTextInput)
        return Drift::leftTextField;
    return std::nullopt;
}

const std::set<std::string>& FocusContext::chromiumBundles()
{
    static const std::set<std::string> ids{"com.google.Chrome", "com.google.Chrome.canary", "com.brave.Browser",
        "com.microsoft.edgemac", "company.thebrowser.Browser", "com.vivaldi.Vivaldi", "com.operasoftware.Opera",
        "ru.yandex.desktop.yandex-browser"};
    return ids;
}

bool FocusContext::isBrowser(const std::optional<std::string>& bundleID)
{
    if (!bundleID)
        return false;
    return *bundleID == "com.apple.Safari" || *bundleID == "com.apple.SafariTechnologyPreview"
        || *bundleID == AppIDs::firefox || chromiumBundles().contains(*bundleID);
}

bool operator==(const FocusContext& a, const FocusContext& b)
{
    return a.pid == b.pid && a.bundleID == b.bundleID && a.appName == b.appName
        && sameElement(a.appElement, b.appElement) && sameElement(a.focusedElement, b.focusedElement)
        && sameElement(a.focusedWindow, b.focusedWindow) && a.isSecureField == b.isSecureField
        && a.isTextInput == b.isTextInput && a.role == b.role && a.browserURL == b.browserURL
        && a.caretRect == b.caretRect && a.elementRect == b.elementRect;
}

FocusContext FocusReader::capture(bool light, bool wake)
{
    FocusContext ctx;
    const std::optional<ActiveApplication> app = apps_.frontmost();
    if (!app)
        return ctx;
    ctx.pid = app->pid;
    ctx.bundleID = AppIDs::storedID(*app);
    // An empty name leaves appName unset instead of storing an empty string.
    if (!app->name.empty())
        ctx.appName = app->name;
    // Without accessibility trust the snapshot stops at the pid, the id and the name, and no
    // elements are read.
    if (!accessibility_.isTrusted())
        return ctx;

    ctx.appElement = accessibility_.application(app->pid);
    if (!ctx.appElement)
        return ctx;
    // The enhanced tree is asked for only when the setting allows it and the stored id is in the
    // Chromium-family set.
    if (wake)
        accessibility_.wake(*ctx.appElement,
            useEnhancedChromiumAccessibility && ctx.bundleID
                && FocusContext::chromiumBundles().contains(*ctx.bundleID));

    ctx.focusedElement = ctx.appElement->focusedElement();
    // A found element is noted, so a later capture made while the hotkey grab holds the keyboard
    // can fall back to it through lastFocused.
    if (ctx.focusedElement)
        accessibility_.noteFocused(*ctx.focusedElement);
    else if (hold_ && hold_->held())
        ctx.focusedElement = accessibility_.lastFocused(*ctx.appElement);
    ctx.focusedWindow = ctx.appElement->focusedWindow();
    if (ctx.focusedElement) {
        AccessibleElement& element = *ctx.focusedElement;
        const std::string role = element.role().value_or(std::string());
        if (!role.empty())
            ctx.role = role;
        // A missing role becomes an empty string, which never equals the password role and is
        // stored as none.
        ctx.isSecureField = role == TextRoles::password;
        // The first test that holds decides text input: a known input role, then the editable
        // attribute, then whether the element accepts text edits.
        if (TextRoles::input().contains(role))
            ctx.isTextInput = true;
        else if (element.isEditable().value_or(false))
            ctx.isTextInput = true;
        else
            ctx.isTextInput = element.acceptsTextEdits();
    }

    if (!light && ctx.focusedElement) {
        if (FocusContext::isBrowser(ctx.bundleID))
            ctx.browserURL = findURL(ctx.focusedElement);
        ctx.caretRect = caret(*ctx.focusedElement);
        ctx.elementRect = ctx.focusedElement->frame();
    }
    return ctx;
}

std::optional<ScreenRect> FocusReader::caret(AccessibleElement& element)
{
    const std::optional<TextSpan> selection = element.selection();
    if (!selection)
        return std::nullopt;
    // An empty range has no extents (GTK refuses to measure one).
    if (selection->length > 0) {
        const std::optional<ScreenRect> whole = element.bounds(*selection);
        // A selection measured at the screen origin is treated as unmeasured and falls through to
        // single-character bounds.
        if (hasHeight(whole) && !(whole->x == 0 && whole->y == 0))
            return whole;
    }

    std::optional<ScreenRect> character;
    double x = 0;
    // After the first character, the right edge of the previous character is used: at start 5 it
    // measures character 4 and puts a 1-wide caret at its x plus its width. At start 0, or when
    // that measure fails, it uses the left edge of the character at the caret.
    if (selection->start > 0 && hasHeight(character = element.bounds({selection->start - 1, 1}))) {
        x = character->x + character->width;
    } else if (hasHeight(character = element.bounds({selection->start, 1}))) {
        x = character->x;
    } else {
        return std::nullopt;
    }
    return ScreenRect{x, character->y, 1, character->height};
}

std::optional<std::string> FocusReader::findURL(const ElementRef& from)
{
    ElementRef element = from;
    // Walks up at most 40 elements. The first web document that has an address decides: an address
    // that is not a URL ends the search with none instead of looking further up.
    for (int examined = 0; element && examined < 40; ++examined) {
        if (element->role() == TextRoles::webDocument) {
            if (std::optional<std::string> url = element->documentURL()) {
                if (parsesAsURL(*url))
                    return url;
                return std::nullopt;
            }
        }
        element = element->parent();
    }
    return std::nullopt;
}

} // namespace orvane
