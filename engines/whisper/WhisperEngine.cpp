/*
 * Implements the Whisper engine around a WhisperPipeline held in model_, which prepare loads on
 * demand through the replaceable load and location services. transcribe resamples the clip, cuts
 * it into chunks from voice-activity ranges or by quiet splitting, and decodes them in order,
 * giving each chunk the previous chunk's text as context. decodeChunk builds prompt tokens,
 * retries without context when a chunk comes back empty, and decodes again with fewer prompts when
 * too few words come out. assemble joins the texts unless an assemble service replaces it.
 */
#include "engines/whisper/WhisperEngine.h"

#include <cmath>
#include <set>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/services/ChunkContext.h"
#include "core/services/EngineCatalog.h"
#include "core/text/ChunkJoiner.h"
#include "core/text/ChunkRecheck.h"
#include "core/text/QuietSplitter.h"
#include "core/text/SentenceCase.h"
#include "core/text/TextPipeline.h"
#include "engines/live/ChunkedLiveSession.h"
#include "engines/live/SpeechAudio.h"
#include "engines/models/WhisperModels.h"
#include "engines/whisper/WhisperCppPipeline.h"

namespace orvane {

namespace {

// Strips spaces, tabs, CR and LF at both ends. With first at 2 and the last kept index at 3, two
// characters remain; all-blank input gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The separator goes only between segments. decodeChunk joins with nothing to test for blank
// output and with a space for the text it keeps.
std::string joined(const std::vector<WhisperSegment>& segments, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += separator;
        out += segments[i].text;
    }
    return out;
}

// The pipeline tags every segment of a decode with one language, so the first segment speaks for
// all of them; no segments gives no language.
std::optional<std::string> firstLanguage(const std::vector<WhisperSegment>& segments)
{
    return segments.empty() ? std::nullopt : segments.front().language;
}

void checkStop(std::stop_token stop)
{
    if (stop.stop_requested())
        throw OrvaneError::cancelled();
}

} // namespace

// Exact, case-sensitive lookup in a fixed list; decodeChunk falls back to language detection for
// any code not found here.
bool WhisperEngine::knowsLanguage(const std::string& code)
{
    static const std::set<std::string> codes{"en", "zh", "de", "es", "ru", "ko", "fr", "ja", "pt", "tr", "pl", "ca",
        "nl", "ar", "sv", "it", "id", "hi", "fi", "vi", "he", "uk", "el", "ms", "cs", "ro", "da", "hu", "ta", "no",
        "th", "ur", "hr", "bg", "lt", "la", "mi", "ml", "cy", "sk", "te", "fa", "lv", "bn", "sr", "az", "sl", "kn",
        "et", "mk", "br", "eu", "is", "hy", "ne", "mn", "bs", "kk", "sq", "sw", "gl", "mr", "pa", "si", "km", "sn",
        "yo", "so", "af", "oc", "ka", "be", "tg", "sd", "gu", "am", "yi", "lo", "uz", "fo", "ht", "ps", "tk", "nn",
        "mt", "sa", "lb", "my", "bo", "tl", "mg", "as", "tt", "haw", "ln", "ha", "ba", "jw", "su", "yue"};
    return codes.count(code) > 0;
}

WhisperEngine::WhisperEngine(std::string engineID, Services services)
    : id_(std::move(engineID))
    , services_(std::move(services))
    , clock_(services_.clock ? *services_.clock : SystemClock::shared())
{
    const auto* row = EngineCatalog::info(id_);
    // Without a catalog row, the display name falls back to the engine id and the variant stays
    // empty.
    displayName_ = row ? row->name : id_;
    variant_ = row && row->defaultModel ? *row->defaultModel : std::string();
    if (!services_.load)
        services_.load = [](const std::filesystem::path& model) { return WhisperCppPipeline::load(model); };
    if (!services_.location)
        services_.location = [id = id_] { return WhisperModels::location(id); };
}

std::shared_ptr<WhisperPipeline> WhisperEngine::pipeline() const
{
    return model_.get();
}

bool WhisperEngine::isLoaded() const
{
    return pipeline() != nullptr;
}

void WhisperEngine::prepare(std::stop_token)
{
    // The stop token is not consulted. The loader checks that the model is downloaded and reports
    // no problem before it picks the file and loads it.
    model_.load([this] {
        const ModelLocation location = services_.location();
        if (!location.isDownloaded())
            throw OrvaneError::modelNotInstalled(displayName_);
        try {
            // Checked before whisper.cpp reads a byte: it loads a truncated file as
            // an empty model and exhausts memory on a file that is not a model.
            if (const auto problem = location.problem()) {
                CoreLog::warn(displayName_ + ": модель не прошла проверку — " + *problem);
                throw OrvaneError::modelNotInstalled(displayName_);
            }
            const auto files = WhisperModels::requiredFiles(location.variant);
            // Uses the variant's first required file, or the manifest's first file when the
            // variant lists none.
            const auto file = files.empty() ? location.folder() / location.manifest.files.front().path
                                            : location.folder() / files.front();
            auto loaded = services_.load(file);
            if (!loaded)
                throw OrvaneError::modelNotInstalled(displayName_);
            CoreLog::info(displayName_ + " загружен");
            return loaded;
        } catch (const OrvaneError& error) {
            if (error.kind() == OrvaneError::Case::modelNotInstalled)
                throw OrvaneError::modelNotInstalled(displayName_);
            throw;
        } catch (const std::exception& error) {
            CoreLog::warn(displayName_ + ": модель не загрузилась — " + error.what());
            throw OrvaneError::modelNotInstalled(displayName_);
        }
    });
}

void WhisperEngine::unload()
{
    model_.reset();
}

std::optional<std::vector<int>> WhisperEngine::promptTokens(WhisperPipeline& pipeline,
    const std::optional<std::string>& style, const std::optional<std::string>& hint,
    const std::optional<std::string>& tail) const
{
    // No style, hint or tail yields no prompt at all, which is distinct from an empty list when
    // decodeChunk compares prompts.
    if (!style && !hint && !tail)
        return std::nullopt;
    const int special = pipeline.firstSpecialToken();
    bool noTokenizer = false;
    auto encode = [&](const std::optional<std::string>& text) {
        std::vector<int> kept;
        if (!text)
            return kept;
        const auto tokens = pipeline.tokenize(" " + *text);
        if (!tokens) {
            noTokenizer = true;
            return kept;
        }
        // Ids at or above the end-of-text id are dropped, so no special token enters the prompt.
        for (int token : *tokens)
            if (token < special)
                kept.push_back(token);
        return kept;
    };
    const auto hintTokens = encode(hint);
    const auto styleTokens = encode(style);
    const auto tailTokens = encode(tail);
    // One failed tokenization drops the whole prompt rather than sending it with a part missing.
    if (noTokenizer)
        return std::nullopt;
    return PromptBuilder::whisperPrompt(hintTokens, styleTokens, tailTokens, PromptBuilder::whisperPromptTokens);
}

std::vector<WhisperSegment> WhisperEngine::run(
    WhisperPipeline& pipeline, std::span<const float> audio, const WhisperDecodeOptions& options, std::stop_token stop)
{
    // OrvaneErrors such as cancelled pass through; any other std::exception becomes
    // engineUnavailable carrying its message.
    try {
        return pipeline.transcribe(audio, options, stop);
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(std::string("Whisper не сработал (") + error.what() + ")");
    }
}

ChunkDecoding WhisperEngine::decodeChunk(std::span<const float> audio, double speechSeconds,
    const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string& label,
    std::stop_token stop)
{
    checkStop(stop);
    prepare(stop);
    const auto kit = pipeline();
    if (!kit)
        throw OrvaneError::modelNotInstalled(displayName_);

    const auto style = PromptBuilder::punctuationExample(options.language);
    WhisperDecodeOptions base;
    // A known primary code forces that language. An unknown one is logged, cut to 16 characters,
    // and falls back to detection, as does having no code.
    if (const auto code = options.language.primaryCode()) {
        if (knowsLanguage(*code)) {
            base.language = code;
        } else {
            CoreLog::warn("Whisper: язык «" + code->substr(0, 16) + "» неизвестен модели — определяю сам");
            base.detectLanguage = true;
        }
    } else {
        base.detectLanguage = true;
    }
    base.promptTokens
        = promptTokens(*kit, style, PromptBuilder::speechHint(options.terms, PromptBuilder::hintChars), std::nullopt);
    WhisperDecodeOptions first = base;
    // When the previous text has a tail, the first attempt replaces the punctuation sample with
    // that tail and uses the hint limit for prompts with context. Without a tail, first equals
    // base.
    if (const auto tail = ChunkContext::tail(previous.value_or("")))
        first.promptTokens = promptTokens(
            *kit, std::nullopt, PromptBuilder::speechHint(options.terms, PromptBuilder::hintCharsWithContext), tail);

    auto results = run(*kit, audio, first, stop);
    WhisperDecodeOptions used = first;
    // An empty result is redone with base only when context changed the prompt. used records which
    // options produced the kept result, so the recheck does not repeat them.
    if (trimmed(joined(results, "")).empty() && first.promptTokens != base.promptTokens) {
        checkStop(stop);
        CoreLog::warn("Whisper: пустой кусок " + label + " — распознаю его заново без контекста");
        results = run(*kit, audio, base, stop);
        used = base;
    }
    const std::string text = PromptBuilder::removingPunctuationExample(style, joined(results, " "));
    const auto language = firstLanguage(results);

    const int words = TextPipeline::wordCount(text);
    // Only a word count that ChunkRecheck finds too low for the speech seconds leads to the extra
    // decodes below.
    if (!ChunkRecheck::isSuspicious(words, speechSeconds))
        return {text, language};

    struct Candidate {
        std::string name;
        std::string text;
        std::optional<std::string> language;
    };
    std::vector<Candidate> candidates{{"исходный", text, language}};
    WhisperDecodeOptions sampleOnly = base;
    sampleOnly.promptTokens = promptTokens(*kit, style, std::nullopt, std::nullopt);
    WhisperDecodeOptions plain = base;
    plain.promptTokens = std::nullopt;
    for (const auto& [name, variant] : std::vector<std::pair<std::string, WhisperDecodeOptions>>{
             {"только образец", sampleOnly}, {"без подсказок", plain}}) {
        // A variant whose prompt equals the one already used is skipped, for example the
        // sample-only prompt when the kept decode ran with the sample and no hint.
        if (variant.promptTokens == used.promptTokens)
            continue;
        checkStop(stop);
        const auto again = run(*kit, audio, variant, stop);
        candidates.push_back(
            {name, PromptBuilder::removingPunctuationExample(style, joined(again, " ")), firstLanguage(again)});
    }
    std::vector<int> counts;
    for (const auto& candidate : candidates)
        counts.push_back(TextPipeline::wordCount(candidate.text));
    // ChunkRecheck::best chooses by word counts and speech seconds; the original decode sits at
    // index 0.
    const auto best = ChunkRecheck::best(counts, speechSeconds);
    CoreLog::warn("Whisper: в куске " + label + " мало слов (" + std::to_string(words) + " за "
        + std::to_string(static_cast<long long>(std::trunc(speechSeconds)))
        + " с речи) — перепроверил: " + candidates[best].name + ", " + std::to_string(counts[best]) + " слов");
    // A chosen candidate without a language keeps the original decode's language.
    return {candidates[best].text, candidates[best].language ? candidates[best].language : language};
}

Transcript WhisperEngine::assemble(const std::vector<std::string>& texts, const TranscriptionOptions& options,
    const std::optional<std::string>& language, double started, const std::optional<std::string>& note) const
{
    // An assemble service replaces the default join, sentence capitalisation and elapsed-time
    // calculation.
    if (services_.assemble)
        return services_.assemble(texts, id_, options, language, started, note);
    return Transcript{SentenceCase::capitalizeSentenceStarts(ChunkJoiner::join(texts, {})), id_, language,
        clock_.uptime() - started, note};
}

Transcript WhisperEngine::transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    prepare(stop);
    // Timing starts after prepare, so model loading is not counted in the elapsed time.
    const double started = clock_.uptime();
    const std::vector<float> samples = SpeechAudio::at16kHz(clip);
    // For example, at a rate of 16000, 480000 samples give a duration of 30 seconds.
    const double duration = static_cast<double>(samples.size()) / SpeechAudio::sampleRate;

    std::vector<ChunkPacker::Chunk> chunks;
    std::optional<std::string> note;
    bool cut = false;
    if (options.useVAD) {
        std::optional<std::vector<ChunkPacker::Range>> ranges;
        try {
            // A missing speech-range service, a thrown error or a nullopt all fall back to quiet
            // splitting; only a thrown error is logged.
            ranges = services_.speechRanges ? services_.speechRanges(samples) : std::nullopt;
        } catch (const std::exception& error) {
            CoreLog::warn(std::string("Детектор речи недоступен: ") + error.what());
        }
        if (ranges) {
            chunks = ChunkPacker::pack(*ranges, samples, maxChunkSeconds, SpeechAudio::sampleRate, 0);
            if (chunks.empty())
                throw OrvaneError::emptyTranscript();
            cut = true;
        } else if (duration > maxChunkSeconds) {
            note = quietSplitNote;
        }
    }
    if (!cut) {
        // A quiet-split piece counts wholly as speech, so its speechSeconds is its full length,
        // which feeds the recheck.
        for (auto& piece : QuietSplitter::split(samples, SpeechAudio::sampleRate, maxChunkSeconds)) {
            const double seconds = static_cast<double>(piece.size()) / SpeechAudio::sampleRate;
            chunks.push_back(ChunkPacker::Chunk{std::move(piece), 0, seconds});
        }
    }

    std::vector<std::string> texts;
    std::optional<std::string> language;
    const auto n = chunks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Each chunk after the first gets the previous chunk's text as context; the label reads
        // like 2/5 in log lines.
        const auto decoded = decodeChunk(chunks[i].audio, chunks[i].speechSeconds,
            texts.empty() ? std::nullopt : std::optional<std::string>(texts.back()), options,
            std::to_string(i + 1) + "/" + std::to_string(n), stop);
        texts.push_back(decoded.text);
        // The transcript's language comes from the first chunk that reports one.
        if (!language)
            language = decoded.language;
    }
    // A blank text is an empty transcript: the caller decides what it means.
    return assemble(texts, options, language, started, note);
}

std::unique_ptr<LiveChunkedTranscription> WhisperEngine::startLive(const TranscriptionOptions& options)
{
    // The session holds this engine and a callback that captures this, so the engine must outlive
    // it; that callback never attaches a note.
    return std::make_unique<ChunkedLiveSession>(
        *this, options, services_.speechTracking,
        [this](const std::vector<std::string>& texts, const std::string&, const TranscriptionOptions& opts,
            const std::optional<std::string>& language,
            double started) { return assemble(texts, opts, language, started, std::nullopt); },
        clock_);
}

} // namespace orvane
