/*
 * Runs whisper.cpp decoding on one loaded context, with a mutex so that tokenize and transcribe
 * never use the context at the same time. transcribe builds greedy parameters from the limits and
 * the per-call options, runs whisper_full with a stop-token abort hook, maps failures to
 * OrvaneError and returns one segment per whisper.cpp segment.
 */
#include "engines/whisper/WhisperCppPipeline.h"

#include <algorithm>
#include <thread>

#include <whisper.h>

#include "core/common/OrvaneError.h"

namespace orvane {

WhisperCppPipeline::WhisperCppPipeline(std::unique_ptr<whisper::WhisperContext> context, Limits limits)
    : context_(std::move(context))
    , limits_(limits)
{
}

std::unique_ptr<WhisperPipeline> WhisperCppPipeline::load(const std::filesystem::path& model, Limits limits)
{
    return std::make_unique<WhisperCppPipeline>(whisper::WhisperContext::load(model), limits);
}

std::optional<std::vector<int>> WhisperCppPipeline::tokenize(const std::string& text)
{
    std::lock_guard lock(mutex_);
    try {
        // Starts with one slot per byte plus eight. A buffer that is too small comes back as the
        // negated count needed, so a result of -40 regrows the buffer to 40 for a single retry.
        std::vector<whisper_token> tokens(text.size() + 8);
        int n = whisper_tokenize(context_->get(), text.c_str(), tokens.data(), static_cast<int>(tokens.size()));
        if (n < 0) {
            tokens.resize(static_cast<std::size_t>(-n));
            n = whisper_tokenize(context_->get(), text.c_str(), tokens.data(), static_cast<int>(tokens.size()));
        }
        if (n < 0)
            return std::nullopt;
        return std::vector<int>(tokens.begin(), tokens.begin() + n);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The engine keeps only prompt token ids below this end-of-text id, treating them as text tokens.
int WhisperCppPipeline::firstSpecialToken() const
{
    return whisper_token_eot(context_->get());
}

std::vector<WhisperSegment> WhisperCppPipeline::transcribe(
    std::span<const float> samples, const WhisperDecodeOptions& options, std::stop_token stop)
{
    std::lock_guard lock(mutex_);
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    // With no thread limit set, hardware concurrency is clamped to 1..4: 8 cores give 4, and a
    // reported 0 gives 1.
    params.n_threads = limits_.threads > 0 ? limits_.threads
                                           : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    params.max_tokens = limits_.maxTokensPerSegment;
    params.translate = false;
    // Windows start without earlier decoded text; context arrives only through prompt tokens.
    params.no_context = true;
    params.no_timestamps = true;
    params.single_segment = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.suppress_blank = false;
    params.temperature = 0.0f;
    // A window that fails the entropy or log-probability threshold is decoded again at a
    // temperature raised by this step; 0 disables that.
    params.temperature_inc = limits_.temperatureIncrement;
    params.entropy_thold = 2.4f;
    params.logprob_thold = -1.0f;
    params.no_speech_thold = 0.6f;
    params.greedy.best_of = 5;
    params.detect_language = false; // whisper.cpp's flag means "only detect"
    const std::string language = options.language.value_or("auto");
    // params.language points into the local string, which stays alive until whisper_full returns.
    // Detection or a missing language selects auto.
    params.language = options.detectLanguage || !options.language ? "auto" : language.c_str();
    std::vector<whisper_token> prompt;
    if (options.promptTokens) {
        // Copied into a vector that outlives the call, since params keeps only a raw pointer.
        prompt.assign(options.promptTokens->begin(), options.promptTokens->end());
        params.prompt_tokens = prompt.data();
        params.prompt_n_tokens = static_cast<int>(prompt.size());
    }
    params.abort_callback = [](void* data) { return static_cast<std::stop_token*>(data)->stop_requested(); };
    params.abort_callback_user_data = &stop;

    whisper_context* context = context_->get();
    int status = -1;
    try {
        status = whisper_full(context, params, samples.data(), static_cast<int>(samples.size()));
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(std::string("Whisper не сработал (") + error.what() + ")");
    }
    // Checked before the status so that an aborted decode reports cancellation rather than an
    // engine failure.
    if (stop.stop_requested())
        throw OrvaneError::cancelled();
    if (status != 0)
        throw OrvaneError::engineUnavailable("Whisper не сработал (код " + std::to_string(status) + ")");
    std::vector<WhisperSegment> segments;
    // One language id covers the whole decode and is attached to every segment; a negative id
    // leaves it empty.
    const int id = whisper_full_lang_id(context);
    const char* code = id >= 0 ? whisper_lang_str(id) : nullptr;
    const int n = whisper_full_n_segments(context);
    for (int i = 0; i < n; ++i) {
        const char* text = whisper_full_get_segment_text(context, i);
        segments.push_back(WhisperSegment{text ? text : "", code ? std::optional<std::string>(code) : std::nullopt});
    }
    return segments;
}

} // namespace orvane
