#pragma once

// An in-memory clipboard for tests that can play other applications: one
// that pastes (fetches) the contents, and a user or clipboard manager that
// copies something else.

#include "platform/Clipboard.h"

namespace orvane {

class FakeClipboard final : public Clipboard {
public:
    Snapshot contents;
    bool transient = false;
    int restores = 0;

    Snapshot snapshot() override { return contents; }
    void restore(const Snapshot& snapshot) override
    {
        ++restores;
        set(snapshot, false);
    }
    std::uint64_t writeTransient(const std::string& text) override
    {
        set({{{"text/plain;charset=utf-8", text}}}, true);
        return count_;
    }
    std::uint64_t writeText(const std::string& text) override
    {
        set({{{"text/plain;charset=utf-8", text}}}, false);
        return count_;
    }
    std::uint64_t changeCount() const override { return count_; }
    bool wasFetched() const override { return fetched_; }
    std::optional<std::string> text() const override
    {
        for (const auto& [format, bytes] : contents.formats)
            if (format.starts_with("text/plain"))
                return bytes;
        return std::nullopt;
    }

    // Another application pastes: it asks for the text.
    std::optional<std::string> fetch()
    {
        fetched_ = true;
        return text();
    }
    // Someone else puts something on the clipboard.
    void copyElsewhere(const std::string& text) { set({{{"text/plain", text}}}, false); }

private:
    void set(Snapshot snapshot, bool isTransient)
    {
        contents = std::move(snapshot);
        transient = isTransient;
        fetched_ = false;
        ++count_;
    }

    std::uint64_t count_ = 1;
    bool fetched_ = false;
};

} // namespace orvane
