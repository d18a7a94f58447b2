#pragma once

#include <string>

namespace orvane {

// What a back-end reports about its engine. Equal when the case is the same
// and, for readyWithNote and unavailable, the texts are equal.
class EngineAvailability {
public:
    enum class Case {
        readyWithNote, // usable; the text is shown beside the engine
        unavailable,   // cannot be used; the text says why
        ready,
        notDownloaded, // its model must be downloaded first
        needsKey,      // an API key must be stored first
    };

    static EngineAvailability readyWithNote(std::string note) { return {Case::readyWithNote, std::move(note)}; }
    static EngineAvailability unavailable(std::string reason) { return {Case::unavailable, std::move(reason)}; }
    static EngineAvailability ready() { return {Case::ready, {}}; }
    static EngineAvailability notDownloaded() { return {Case::notDownloaded, {}}; }
    static EngineAvailability needsKey() { return {Case::needsKey, {}}; }

    Case kind() const { return kind_; }
    // The note or the reason; empty for the cases without a text.
    const std::string& text() const { return text_; }

    friend bool operator==(const EngineAvailability&, const EngineAvailability&) = default;

private:
    EngineAvailability(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text))
    {
    }

    Case kind_;
    std::string text_;
};

} // namespace orvane
