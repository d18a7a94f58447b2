#pragma once

// What the update wrapper needs of the application's window activation: the
// application's window manager provides it (main thread only).

#include <functional>

namespace orvane {

class AppActivation {
public:
    virtual ~AppActivation() = default;

    // Brings the application to the front as a regular application, then calls
    // `done` on the main thread.
    virtual void activate(std::function<void()> done) = 0;
    // Takes one activation hold: the application stays a regular application.
    virtual void hold() = 0;
    // Gives one hold back; the application returns to the tray once no hold is
    // taken and no window is open.
    virtual void release() = 0;
    // Returns to the tray when no hold is taken and no window is open.
    virtual void returnToMenuBarIfIdle() = 0;
};

} // namespace orvane
