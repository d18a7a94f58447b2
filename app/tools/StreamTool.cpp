/*
 * Feeds an audio file to the streaming engine that the ModelManager picks for the current
 * settings, and prints partial and final transcripts. A printer thread reads the session's updates
 * while the calling thread feeds 1600-sample slices with a pause after each, then asks for the
 * final transcript. The printer signals through a mutex and condition variable when its update
 * stream ends. stopPrinter waits for that signal before requesting stop and joining, on both the
 * success and the failure path.
 */
#include "app/tools/StreamTool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"
#include "engines/manager/ModelManager.h"

namespace orvane::CLITools {

void streamFile(ToolContext& context, const std::filesystem::path& file)
{
    auto end = [&context](const std::string& line) {
        context.console.line(line);
        context.flushLog();
    };
    context.wait(1.5);
    auto engine = context.models.streamingEngine(context.settings());
    std::optional<AudioClip> clip;
    if (engine) {
        // A file that fails to load is swallowed here and reported in the same line as a missing
        // engine.
        try {
            clip = context.loadAudio(file);
        } catch (...) {
        }
    }
    if (!engine || !clip)
        return end("❌ no streaming engine / file");

    const AppSettings settings = context.settings();
    TranscriptionOptions options;
    options.language = EngineCatalog::languageSupport(engine->id(), ModelChoice::modelForEngine(settings, engine->id()))
                           .normalized(settings.recognition.language);
    options.useVAD = settings.recognition.useVAD;

    std::unique_ptr<StreamingTranscriptionSession> session;
    try {
        session = engine->startStreaming(options, {});
        // A null session is turned into an error, so both failures print through describeError.
        if (!session)
            throw OrvaneError::engineUnavailable(engine->displayName());
    } catch (...) {
        return end("❌ " + describeError(std::current_exception()));
    }

    // The printer reads the session's updates as they come, beside the feeding.
    std::mutex mutex;
    std::condition_variable ended;
    bool printerDone = false;
    std::jthread printer([&](std::stop_token stop) {
        int count = 0;
        try {
            while (auto update = session->updates().next(stop)) {
                // Prints updates 1, 6, 11 and so on: every fifth one, starting with the first.
                if (++count % 5 == 1)
                    context.console.line("partial: " + update->text());
            }
        } catch (...) {
            // Stopped: the final transcript is there, or the test ends.
        }
        const std::lock_guard lock(mutex);
        printerDone = true;
        ended.notify_all();
    });
    // Once the session has ended, the printer reads what it published before
    // its end (its updates end with it); a session that keeps its updates
    // open is not waited for long.
    auto stopPrinter = [&] {
        {
            std::unique_lock lock(mutex);
            // Waits at most 2 s for the printer to finish on its own, so late updates are printed
            // before it is stopped.
            ended.wait_for(lock, std::chrono::seconds(2), [&] { return printerDone; });
        }
        printer.request_stop();
        printer.join();
    };

    // The last slice is shorter when the sample count is not a multiple of 1600: 4000 samples go
    // as 1600, 1600 and 800.
    for (std::size_t start = 0; start < clip->samples.size(); start += sliceSamples) {
        const std::size_t count = std::min(sliceSamples, clip->samples.size() - start);
        session->feed(std::span<const float>(clip->samples.data() + start, count));
        context.wait(streamPauseSeconds);
    }
    Transcript transcript;
    try {
        transcript = session->finish({});
    } catch (...) {
        const std::string line = "❌ " + describeError(std::current_exception());
        // The printer is stopped on the failure path too, so its partial lines come out before the
        // error line.
        stopPrinter();
        return end(line);
    }
    stopPrinter();
    end("final:   " + transcript.text);
}

} // namespace orvane::CLITools
