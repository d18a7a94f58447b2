#pragma once

// The desktop clipboard as text insertion needs it: a whole snapshot of every
// format, text marked as transient for clipboard managers, and a count that
// grows with every change of the owner or the contents, whoever made it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

class Clipboard {
public:
    struct Snapshot {
        // Format (MIME type) and bytes, in the order the owner offered them.
        std::vector<std::pair<std::string, std::string>> formats;

        bool isEmpty() const { return formats.empty(); }
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    virtual ~Clipboard() = default;

    virtual Snapshot snapshot() = 0;
    // Puts the saved formats back; an empty snapshot leaves the clipboard empty.
    virtual void restore(const Snapshot& snapshot) = 0;
    // The text, marked so that clipboard managers keep it out of their
    // history; returns the change count after the write.
    virtual std::uint64_t writeTransient(const std::string& text) = 0;
    // The text as an ordinary copy (kept by clipboard managers).
    virtual std::uint64_t writeText(const std::string& text) = 0;
    virtual std::uint64_t changeCount() const = 0;
    // Whether another application has asked for the contents of the last write.
    virtual bool wasFetched() const = 0;
    virtual std::optional<std::string> text() const = 0;
};

} // namespace orvane
