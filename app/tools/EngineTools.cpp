/*
 * Implements the command line's engine listing and model download. describe turns a model status
 * into the text both of them print. listEngines prints the local catalog and then the cloud one,
 * with each engine's status. downloadModel starts a download and polls the ModelManager against
 * the context's clock until the status is neither downloading nor preparing. It times the download
 * and the preparation separately.
 */
#include "app/tools/EngineTools.h"

#include <cmath>
#include <limits>

#include "core/services/EngineCatalog.h"

namespace orvane::CLITools {

namespace {

using Case = ModelManager::Status::Case;

// Negative durations become 0 and fractions are cut off, so 12.9 s prints as 12.
std::string wholeSeconds(double seconds)
{
    return std::to_string(static_cast<long long>(std::max(0.0, seconds)));
}

} // namespace

std::string describe(const ModelManager::Status& status)
{
    switch (status.kind()) {
    case Case::ready: return "ready";
    case Case::readyWithNote: return "ready (" + status.text() + ")";
    case Case::downloading: {
        // A NaN or infinite fraction shows 0%. Any other fraction is clamped to 0..1 and
        // truncated, so 0.999 shows 99%.
        const double percent = std::isfinite(status.fraction()) ? std::clamp(status.fraction(), 0.0, 1.0) * 100 : 0;
        return "downloading " + std::to_string(static_cast<int>(percent)) + "%";
    }
    case Case::unavailable: return "unavailable: " + status.text();
    case Case::notDownloaded: return "not downloaded";
    case Case::preparing: return "preparing (first-time compile)";
    case Case::needsKey: return "needs API key";
    }
    // Reached only for a kind outside the listed cases.
    return {};
}

void listEngines(ToolContext& context)
{
    context.wait(1.5);
    for (const auto& rows : {EngineCatalog::local(), EngineCatalog::cloud()}) {
        for (const EngineInfo& row : rows)
            context.console.line(row.id + "\t" + row.name + "\t" + describe(context.models.status(row.id)));
    }
}

void downloadModel(ToolContext& context, const std::string& id)
{
    ModelManager& models = context.models;
    const auto initial = models.status(id);
    // Only a model that is not yet downloaded is fetched. Any other state ends here and prints its
    // description.
    if (initial.kind() != Case::notDownloaded) {
        context.console.line("❌ " + id + ": " + describe(initial));
        context.flushLog();
        return;
    }
    const double start = context.clock.uptime();
    std::optional<double> downloadEnd;
    // Minus infinity guarantees a progress line on the first poll.
    double lastProgressLine = -std::numeric_limits<double>::infinity();
    bool failed = false;

    models.download(id, context.settings());
    for (;;) {
        context.wait(pollSeconds);
        const auto status = models.status(id);
        const double now = context.clock.uptime();
        // The first poll whose status is no longer downloading marks the end of the download.
        // Later polls keep that time.
        if (!downloadEnd && status.kind() != Case::downloading) {
            downloadEnd = now;
            // The manager sets its last error when, and only when, the download failed.
            failed = models.lastError().has_value();
            if (!failed)
                context.console.line("downloaded in " + wholeSeconds(now - start) + " s");
        }
        if (now - lastProgressLine >= progressLineSeconds) {
            lastProgressLine = now;
            std::string line = wholeSeconds(now - start) + " s: " + describe(status);
            // A running download's note is appended when it exists and is not empty.
            const auto running = models.downloads().find(id);
            if (running != models.downloads().end() && running->second.note && !running->second.note->empty())
                line += " " + *running->second.note;
            context.console.line(line);
        }
        // Polling ends once the status is neither downloading nor preparing, so preparation after
        // a download keeps the loop going.
        if (status.kind() != Case::downloading && status.kind() != Case::preparing)
            break;
    }
    const double now = context.clock.uptime();
    const std::string word = describe(models.status(id));
    if (failed) {
        context.console.line(word + " — download failed after " + wholeSeconds(*downloadEnd - start) + " s");
    } else {
        // Preparation is measured from the end of the download. Example: start at 0, download
        // ending at 30 and the final poll at 45 give preparation 15 s and total 45 s.
        context.console.line(word + " — preparation " + wholeSeconds(now - downloadEnd.value_or(start)) + " s, total "
            + wholeSeconds(now - start) + " s");
    }
    if (models.lastError())
        context.console.line("❌ " + *models.lastError());
    context.flushLog();
}

} // namespace orvane::CLITools
