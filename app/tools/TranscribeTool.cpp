/*
 * Runs one audio file through recognition and prints the outcome as lines. prepareTranscription
 * settles the mode, the settings and the engine id from the arguments. transcribeFile then picks
 * one of two tests. The engine test asks one engine directly and shows the raw, cleaned and mode
 * text. The dictation test hands the clip to the context's recognition step. Each path ends with a
 * log flush.
 */
#include "app/tools/TranscribeTool.h"

#include <cstdio>

#include "app/tools/RewriteTool.h"
#include "core/common/CharacterBreaks.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"
#include "engines/manager/ModelManager.h"

namespace orvane::CLITools {

std::string oneDecimal(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string lastCharacters(std::string_view text, std::size_t count)
{
    // Counts user-perceived characters, so a multi-byte letter counts as one; the pointer
    // subtraction below takes each entry as a view into text, giving a byte offset.
    const auto characters = userCharacters(text);
    if (characters.size() <= count)
        return std::string(text);
    // Example: with 100 characters and a count of 70, the result starts at character 30, at
    // whatever byte that character begins.
    const auto& first = characters[characters.size() - count];
    return std::string(text.substr(static_cast<std::size_t>(first.data() - text.data())));
}

TranscribeRequest prepareTranscription(const std::string& path, const Arguments& arguments, const AppSettings& settings)
{
    TranscribeRequest request;
    request.file = std::filesystem::path(path);
    request.arguments = arguments;
    request.modeName = valueAfter("--mode", arguments);
    // A name that matches no mode leaves mode empty and the settings unchanged; the engine test
    // reports this later.
    request.mode = request.modeName ? modeNamed(settings, *request.modeName) : std::nullopt;
    request.settings = request.mode ? SettingsQueries::effective(settings, *request.mode) : settings;
    const auto engine = valueAfter("--engine", arguments);
    // Without "--engine" the active engine is read from the settings just chosen, which are the
    // mode's effective ones when a mode was found.
    request.engineID = engine ? *engine : request.settings.recognition.activeEngineID;
    return request;
}

void transcribeFile(ToolContext& context, const TranscribeRequest& request)
{
    if (contains(request.arguments, "--as-dictation"))
        runDictationTest(context, request);
    else
        runEngineTest(context, request);
}

void runEngineTest(ToolContext& context, const TranscribeRequest& request)
{
    // Every early exit prints its line and then flushes the log before returning.
    auto end = [&context](const std::string& line) {
        context.console.line(line);
        context.flushLog();
    };
    const AppSettings& settings = request.settings;
    const std::string& id = request.engineID;
    const auto& arguments = request.arguments;

    AudioClip clip;
    try {
        clip = context.loadAudio(request.file);
    } catch (...) {
        return end("❌ " + describeError(std::current_exception()));
    }
    auto engine = context.models.engine(id, settings);
    if (!engine)
        return end("❌ engine not available: " + id);
    double t0 = context.clock.uptime();

    TranscriptionOptions options;
    if (!contains(arguments, "--no-terms"))
        options.terms = settings.text.dictionary.terms();
    options.language = EngineCatalog::languageSupport(id, ModelChoice::modelForEngine(settings, id))
                           .normalized(settings.recognition.language);
    // VAD is on only when both the settings and the arguments allow it; in live mode the flag only
    // decides whether the warning below is printed.
    options.useVAD = settings.recognition.useVAD && !contains(arguments, "--no-vad");

    Transcript transcript;
    if (!contains(arguments, "--live")) {
        try {
            transcript = engine->transcribe(clip, options, {});
        } catch (...) {
            return end("❌ " + describeError(std::current_exception()));
        }
    } else {
        const EngineInfo* info = context.models.info(id);
        // Live replay needs both the capability in the engine's info and an engine object of the
        // live chunked kind; if either is missing, the run ends.
        auto* live = dynamic_cast<LiveChunkedEngine*>(engine.get());
        if (!info || !info->has(EngineCapabilities::decodesWhileRecording) || !live)
            return end("❌ " + id + " can't decode while recording");
        if (!options.useVAD)
            context.console.line("⚠️ --live always uses the speech detector: --no-vad is ignored");
        auto session = live->startLive(options);
        if (contains(arguments, "--progress")) {
            session->setOnProgress([&context](const LiveProgress& progress) {
                context.console.line(
                    "progress " + oneDecimal(progress.coveredSeconds) + " s: …" + lastCharacters(progress.text, 70));
            });
        }
        const bool realtime = contains(arguments, "--realtime");
        // 1600 samples of the 16 kHz clip are 0.1 s, so with "--realtime" each slice is fed at the
        // pace it was recorded.
        constexpr std::size_t slice = 1600;
        for (std::size_t start = 0; start < clip.samples.size(); start += slice) {
            // The last slice takes what is left: a clip of 4000 samples is fed as 1600, 1600 and
            // 800.
            const std::size_t count = std::min(slice, clip.samples.size() - start);
            session->feed(std::span<const float>(clip.samples.data() + start, count));
            if (realtime)
                context.wait(0.1);
        }
        // Restarted here so the time line shows only how long finishing took after the last slice.
        t0 = context.clock.uptime();
        try {
            transcript = session->finish(std::span<const float>(clip.samples), {});
        } catch (...) {
            // The progress callback captures the context, so it is cleared on the failure path
            // too.
            session->setOnProgress({});
            return end("❌ " + describeError(std::current_exception()));
        }
        // No progress line may follow the results.
        session->setOnProgress({});
        context.console.line("live:    " + session->report());
    }

    // The "cleaned" line uses the settings' raw mode, or the as-is mode when the settings have
    // none.
    const Mode cleanMode = SettingsQueries::mode(settings, Mode::rawID()).value_or(Mode::asIs());
    const auto cleaned = context.processText(transcript.text, cleanMode, settings);
    context.console.line("engine: " + id + "  audio: " + oneDecimal(clip.duration())
        + " s  time: " + oneDecimal(context.clock.uptime() - t0) + " s");
    context.console.line("raw:     " + transcript.text);
    context.console.line("cleaned: " + cleaned.text);
    if (request.modeName && !request.mode)
        context.console.line("⚠️ no mode named " + *request.modeName);
    if (request.mode) {
        const auto result = context.processText(transcript.text, *request.mode, settings);
        std::string line = "mode:    " + result.text;
        if (!result.issues.empty())
            line += "  ⚠️ " + CoreTexts::text(result.issues.back());
        context.console.line(line);
    }
    context.flushLog();
}

void runDictationTest(ToolContext& context, const TranscribeRequest& request)
{
    auto end = [&context](const std::string& line) {
        context.console.line(line);
        context.flushLog();
    };
    AudioClip clip;
    try {
        clip = context.loadAudio(request.file);
    } catch (...) {
        // Any load failure gives this same line, without the error's own text.
        return end("❌ no audio file");
    }
    const auto outcome = context.transcriptionStep(clip, request.settings, request.engineID,
        [&context](const std::string& engineID) { context.console.line("engine: " + engineID); });
    switch (outcome.kind) {
    case DictationOutcome::Kind::text: {
        std::string line = "text (" + outcome.transcript.engineID + "): " + outcome.transcript.text;
        // The warning follows a line feed in the same call, so both lines reach the console in one
        // write.
        if (outcome.warning)
            line += "\n⚠️ " + *outcome.warning;
        return end(line);
    }
    case DictationOutcome::Kind::rejected: return end("rejected: " + outcome.reason);
    case DictationOutcome::Kind::failed: return end("❌ " + outcome.engineID + ": " + outcome.message);
    case DictationOutcome::Kind::cancelled: return end("cancelled");
    }
}

} // namespace orvane::CLITools
