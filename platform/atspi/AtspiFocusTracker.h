#pragma once

// Which element of each application last had the keyboard focus, as the
// accessibility bus reports focus changes and as focus reads find it. A
// toolkit drops the focused state of its element while another client grabs
// the keyboard (our own hotkey grab does): the element noted before stays
// known. Main thread only (the events arrive through the main loop).

#include <map>
#include <string>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

namespace orvane {

class AtspiFocusTracker {
public:
    AtspiFocusTracker();
    ~AtspiFocusTracker();
    AtspiFocusTracker(const AtspiFocusTracker&) = delete;
    AtspiFocusTracker& operator=(const AtspiFocusTracker&) = delete;

    // Notes an element found focused.
    void note(AtspiAccessible* element);
    // The element of the application `element` belongs to that was noted
    // last, with a reference for the caller; null when none is known.
    AtspiAccessible* last(AtspiAccessible* element) const;

private:
    static void onEvent(AtspiEvent* event, void* self);
    void lost(AtspiAccessible* element);

    AtspiEventListener* listener_ = nullptr;
    std::map<std::string, AtspiAccessible*> byApplication_; // bus name → element, referenced
};

} // namespace orvane
