#pragma once

// Puts finished text into the application that had the focus when the
// dictation started: through the accessibility interface, by a simulated
// paste, or by copying only. Checks first that the user is still in a text
// field of the same application and window, keeps password fields from
// receiving keys, gives the user's clipboard back after a paste once the
// target has taken the text, and can press Enter afterwards. Runs on the
// main thread; its waits are timers of the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Mode.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/KeyboardHold.h"
#include "platform/KeySender.h"
#include "platform/input/FocusContext.h"
#include "platform/input/InsertionOutcome.h"

namespace orvane {

struct InsertionOptions {
    InsertionMethod method = InsertionMethod::paste;
    bool restoreClipboard = true;
    std::int64_t restoreDelayMs = 400; // base wait before the clipboard is given back
    bool addSpaceAfter = false;
    bool pressEnter = false;
    bool replaceSelection = false;
    bool pasteWithShift = false; // Ctrl+Shift+V instead of Ctrl+V (terminals)

    friend bool operator==(const InsertionOptions&, const InsertionOptions&) = default;
};

class TextInserting {
public:
    using Done = std::function<void(InsertionOutcome)>;
    virtual ~TextInserting() = default;
    // `context` is the focus captured when the dictation started; `verifyFocus`
    // refuses to insert when the user has moved to another application or
    // window since. `done` runs on the main queue, never inside this call.
    virtual void insert(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
        bool verifyFocus, Done done)
        = 0;
};

class TextInserter final : public TextInserting {
public:
    using Reporter = std::function<void(std::string_view message, std::string_view group)>;

    static constexpr std::uint16_t vKey = 9;
    static constexpr std::uint16_t returnKey = 36;
    static constexpr double beforePasteSeconds = 0.03;
    static constexpr double beforeEnterSeconds = 0.12;
    static constexpr double pollSeconds = 0.02;
    // After the restore wait, how long the paste may still take to fetch the text.
    static constexpr double fetchGraceSeconds = 1.0;
    // From the fetch until the clipboard is given back.
    static constexpr double afterFetchSeconds = 0.05;
    // How long text for a password field stays on the clipboard.
    static constexpr double passwordClipboardSeconds = 30.0;
    // How long an insertion waits for our own hotkey grab to end, and then
    // for the application to show its focused element again.
    static constexpr double grabWaitSeconds = 5.0;
    static constexpr double focusReturnSeconds = 1.0;

    TextInserter(FocusReader& focus, Accessibility& accessibility, Clipboard& clipboard, KeySender& keys,
        Scheduler& mainQueue, Reporter reporter = {});

    // The options for the target application (stored id or none) and the active mode (or none).
    static InsertionOptions options(
        const AppSettings& settings, const std::optional<std::string>& bundleID, const Mode* mode);
    // The wait after the paste key before the clipboard is given back, in
    // milliseconds: max(150, delay + min(characters / 10, 600)).
    static std::int64_t restoreWaitMs(std::int64_t restoreDelayMs, std::string_view text);

    void insert(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
        bool verifyFocus, Done done) override;

    // While our hotkey grab holds the keyboard (the stopping key is still
    // down) the focused application has given up its focus to the grab: an
    // insertion waits until the grab ends (or `grabWaitSeconds` passed), then
    // reads the focus, and gives the application up to `focusReturnSeconds`
    // to show the focused element again. Not owned; may be null.
    void setKeyboardHold(KeyboardHold* hold) { hold_ = hold; }

private:
    struct Paste;
    struct Job;
    void insertAfterGrab(std::shared_ptr<Job> job, double waited);
    void insertNow(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
        bool verifyFocus, Done done, const FocusContext& current);
    void copyForPasswordField(const std::string& text);
    void paste(std::string text, const FocusContext& current, const InsertionOptions& options, Done done);
    void settlePaste(std::shared_ptr<Paste> job, double waited);
    void finishPaste(std::shared_ptr<Paste> job);
    void finish(const InsertionOptions& options, Done done);
    void complete(Done done, InsertionOutcome outcome);

    FocusReader& focus_;
    Accessibility& accessibility_;
    Clipboard& clipboard_;
    KeySender& keys_;
    Scheduler& mainQueue_;
    Reporter reporter_;
    KeyboardHold* hold_ = nullptr;
};

} // namespace orvane
