#pragma once

// What a decode-while-recording session knows about the chunks it has
// decoded: their texts, where each ended in the recording, the first
// detected language, and at most one speculative ("trial") decode of the
// chunk that was still growing. A value: its owner serialises access.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class LiveChunkLedger {
public:
    struct Trial {
        std::int64_t index = 0;
        std::int64_t end = 0;
        std::string text;
        std::optional<std::string> language;

        friend bool operator==(const Trial&, const Trial&) = default;
    };

    LiveChunkLedger() = default;

    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::int64_t>& ends() const { return ends_; }
    const std::optional<std::string>& language() const { return language_; }
    const std::optional<Trial>& trial() const { return trial_; }
    std::int64_t count() const { return static_cast<std::int64_t>(texts_.size()); }

    // Commits the next chunk; the first language reported is kept for good.
    void record(std::string text, std::optional<std::string> language, std::int64_t end);

    // Whether the chunk at index, ending at end, is the next to commit and
    // has no stored trial for exactly that end.
    bool wantsTrial(std::int64_t index, std::int64_t end) const;
    // Replaces any stored trial.
    void setTrial(std::int64_t index, std::int64_t end, std::string text, std::optional<std::string> language);
    // Commits the stored trial when it was made for this chunk and this end
    // and the chunk is the next to commit.
    bool takeTrial(std::int64_t index, std::int64_t end);

    // Drops the committed chunks from the first whose end differs from the
    // final chunks' ends on (and the trial with them); answers how many were dropped.
    std::int64_t reconcile(const std::vector<std::int64_t>& finalEnds);

    friend bool operator==(const LiveChunkLedger&, const LiveChunkLedger&) = default;

private:
    std::vector<std::string> texts_;
    std::vector<std::int64_t> ends_;
    std::optional<std::string> language_;
    std::optional<Trial> trial_;
};

} // namespace orvane
