#pragma once

// Reads the text the user has selected in the focused application, for the
// modes that work on the selection: from the accessibility interface when it
// has it, else by a simulated copy whose clipboard change is undone.

#include <functional>
#include <optional>
#include <string>

#include "core/common/Scheduler.h"
#include "platform/Clipboard.h"
#include "platform/KeySender.h"
#include "platform/input/FocusContext.h"

namespace orvane {

struct CopyJob;

class SelectionReader {
public:
    using Done = std::function<void(std::optional<std::string>)>;

    static constexpr std::uint16_t cKey = 8;
    static constexpr double pollSeconds = 0.02;
    static constexpr int selectionTimeoutMs = 300;
    // How long after giving up a copy that arrives late is still undone.
    static constexpr double lateCopySeconds = 1.0;

    SelectionReader(Clipboard& clipboard, KeySender& keys, Scheduler& mainQueue)
        : clipboard_(clipboard)
        , keys_(keys)
        , mainQueue_(mainQueue)
    {
    }

    // The selection of the application in the context; none when nothing is
    // selected or it cannot be read. `done` runs on the main queue.
    void selectedText(const FocusContext& context, Done done);

    // Posts the copy shortcut and gives what it put on the clipboard, then
    // puts the user's clipboard back; none when the application copied
    // nothing within the time-out. A copy that arrives after the time-out is
    // undone too, so it never replaces the user's clipboard for good.
    void copySelection(int timeoutMs, bool withShift, Done done);

private:
    void poll(std::shared_ptr<CopyJob> job);
    void watchLate(std::shared_ptr<CopyJob> job);

    Clipboard& clipboard_;
    KeySender& keys_;
    Scheduler& mainQueue_;
};

} // namespace orvane
