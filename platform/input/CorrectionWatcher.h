#pragma once

// After a dictation went into a field, watches that field for up to a minute
// for the user's corrections of the inserted words, and once the user pauses
// offers the corrected words for the dictionary. Runs on the main thread; its
// waits are timers of the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/common/Scheduler.h"
#include "core/text/LearnedWord.h"
#include "platform/input/FocusContext.h"

namespace orvane {

class CorrectionWatching {
public:
    using Found = std::function<void(std::vector<LearnedWord>)>;
    virtual ~CorrectionWatching() = default;
    virtual void watch(
        std::string inserted, const FocusContext& context, std::unordered_set<std::string> known, Found found)
        = 0;
    virtual void stop() = 0;
};

class CorrectionWatcher final : public CorrectionWatching {
public:
    static constexpr double startDelaySeconds = 0.5;
    static constexpr double pollSeconds = 0.3;
    static constexpr double pauseSeconds = 0.8;
    static constexpr double watchSeconds = 60.0;

    explicit CorrectionWatcher(Scheduler& mainQueue);
    ~CorrectionWatcher() override;

    // Stops any running watch, then watches the focused field of the context
    // unless it has none, its application has none, or it is a password field.
    // `found` receives each batch of newly found words.
    void watch(
        std::string inserted, const FocusContext& context, std::unordered_set<std::string> known, Found found) override;
    // Ends the running watch without offering anything.
    void stop() override;

    bool isWatching() const { return watch_ != nullptr; }

private:
    struct Watch;
    void begin();
    void poll();
    void end(bool withOffer);
    static void offer(Watch& w, bool all);
    static std::optional<std::int64_t> caret(Watch& w);

    Scheduler& mainQueue_;
    std::unique_ptr<Watch> watch_;
    std::optional<Scheduler::TimerId> timer_;
};

} // namespace orvane
