#pragma once

// A snapshot of where typed text would go: the frontmost application, its
// focused window and element, what kind of element that is, the page address
// of a browser, and where the caret and the element are on the screen.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/Accessibility.h"
#include "platform/ActiveApplication.h"
#include "platform/KeyboardHold.h"

namespace orvane {

struct FocusContext {
    enum class Drift { appChanged, windowChanged, leftTextField };

    std::optional<std::int32_t> pid;
    std::optional<std::string> bundleID; // the stored id (see AppIDs)
    std::optional<std::string> appName;
    ElementRef appElement;
    ElementRef focusedElement;
    ElementRef focusedWindow;
    bool isSecureField = false;
    bool isTextInput = false;
    std::optional<std::string> role; // an empty role is stored as none
    std::optional<std::string> browserURL;
    std::optional<ScreenRect> caretRect;
    std::optional<ScreenRect> elementRect;

    // How the focus moved from this (earlier) snapshot to the current one;
    // none when it did not. Uses only the pid, window, element and text-input flag.
    std::optional<Drift> drift(const FocusContext& current) const;

    // The stored ids of the browsers built on Chromium.
    static const std::set<std::string>& chromiumBundles();
    // The browsers whose page address is read (Chromium family, Safari, Firefox).
    static bool isBrowser(const std::optional<std::string>& bundleID);

    // Compares the elements by identity.
    friend bool operator==(const FocusContext& a, const FocusContext& b);
};

// Takes snapshots through the window system and the accessibility service.
class FocusReader {
public:
    FocusReader(ActiveApplicationSource& apps, Accessibility& accessibility)
        : apps_(apps)
        , accessibility_(accessibility)
    {
    }

    // `light` skips the page address, the caret and the frame; `wake` first
    // asks the application to expose its full tree.
    FocusContext capture(bool light, bool wake);

    // Whether a wake capture also asks Chromium-family browsers for their
    // enhanced tree; the root model sets it from the insertion settings.
    bool useEnhancedChromiumAccessibility = true;

    // Our hotkey grab (not owned; may be null). While it holds the keyboard
    // the frontmost application shows no focused element (its toolkit gave
    // the focus up to the grab): a capture then takes the element that had
    // the focus before. Every element a capture finds focused is noted.
    void setKeyboardHold(KeyboardHold* hold) { hold_ = hold; }

    // The caret (or selection) rectangle of a text element.
    static std::optional<ScreenRect> caret(AccessibleElement& element);
    // The address of the nearest web document above the element, at most 40 levels up.
    static std::optional<std::string> findURL(const ElementRef& from);

private:
    ActiveApplicationSource& apps_;
    Accessibility& accessibility_;
    KeyboardHold* hold_ = nullptr;
};

} // namespace orvane
