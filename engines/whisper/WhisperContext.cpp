/*
 * Owns a whisper.cpp context. load checks that the path is a regular file, builds a CPU-only
 * context from it and hands the pointer to a new owner whose destructor frees it. A missing file
 * and a refused or throwing load both end in the same modelNotInstalled error, naming only the
 * file. routeLogToCoreLog installs a process-wide log callback that forwards trimmed lines to
 * CoreLog.
 */
#include "engines/whisper/WhisperContext.h"

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"

#include <whisper.h>

#include <string_view>
#include <system_error>

namespace orvane::whisper {

WhisperContext::WhisperContext(whisper_context* adopted)
    : context_(adopted)
{
}

WhisperContext::~WhisperContext()
{
    whisper_free(context_);
}

std::unique_ptr<WhisperContext> WhisperContext::load(const std::filesystem::path& model)
{
    std::error_code ec;
    // The error_code overload never throws, so a path that cannot be queried counts as not a
    // regular file.
    if (!std::filesystem::is_regular_file(model, ec)) {
        throw OrvaneError::modelNotInstalled(model.filename().string());
    }
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    whisper_context* context = nullptr;
    try {
        context = whisper_init_from_file_with_params(model.c_str(), params);
    } catch (const std::exception&) {
        context = nullptr;
    }
    if (!context) {
        throw OrvaneError::modelNotInstalled(model.filename().string());
    }
    return std::make_unique<WhisperContext>(context);
}

std::string WhisperContext::runtimeVersion()
{
    return whisper_version();
}

void WhisperContext::routeLogToCoreLog()
{
    whisper_log_set(
        [](ggml_log_level level, const char* text, void*) {
            std::string_view line = text ? text : "";
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.remove_suffix(1);
            }
            if (line.empty()) {
                return;
            }
            // Only warn, error and info lines are forwarded; any other level is dropped.
            if (level == GGML_LOG_LEVEL_WARN || level == GGML_LOG_LEVEL_ERROR) {
                CoreLog::warn(line);
            } else if (level == GGML_LOG_LEVEL_INFO) {
                CoreLog::info(line);
            }
        },
        nullptr);
}

} // namespace orvane::whisper
