#pragma once

// The application whose window has the keyboard focus, as the window system
// tells it.

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

struct ActiveApplication {
    std::int32_t pid = 0;
    // The desktop-entry id when known ("org.gnome.Terminal"), else the
    // window's class ("XTerm"); empty when neither is known.
    std::string appID;
    std::string windowClass; // the class part of the window's class hint
    std::string name;        // the window's class or title, for display

    friend bool operator==(const ActiveApplication&, const ActiveApplication&) = default;
};

class ActiveApplicationSource {
public:
    virtual ~ActiveApplicationSource() = default;
    virtual std::optional<ActiveApplication> frontmost() = 0;
};

} // namespace orvane
