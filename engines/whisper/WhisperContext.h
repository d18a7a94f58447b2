#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct whisper_context;

namespace orvane::whisper {

// Owns one loaded whisper.cpp model (a whisper_context) and frees it once.
// Loading is the runtime's own: check a model file (size, hash) before handing
// it here, since whisper.cpp trusts what it reads. Not thread-safe: one decode
// at a time per context.
class WhisperContext {
public:
    // Loads a ggml Whisper model on the CPU. Throws OrvaneError modelNotInstalled
    // when the file is missing or the runtime refuses it (exceptions that escape
    // whisper.cpp become that error too).
    static std::unique_ptr<WhisperContext> load(const std::filesystem::path& model);

    // Takes ownership of a context the runtime created.
    explicit WhisperContext(whisper_context* adopted);
    ~WhisperContext();
    WhisperContext(const WhisperContext&) = delete;
    WhisperContext& operator=(const WhisperContext&) = delete;

    whisper_context* get() const { return context_; }

    // whisper.cpp's version text ("1.9.1").
    static std::string runtimeVersion();

    // Sends whisper.cpp's and ggml's log lines to the core log at info level
    // (warnings and errors at warn) instead of standard error. Call once at start.
    static void routeLogToCoreLog();

private:
    whisper_context* context_;
};

} // namespace orvane::whisper
