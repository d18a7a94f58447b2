/*
 * Builds the registry's dependencies from an environment. A missing clock, gate or hub endpoint is
 * filled with a default, and the closures built here keep those pointers, so the pieces named in
 * the environment must outlive the back-ends. Cloud clients get a live wrapper, and the system
 * recogniser gets locale, status and hint functions over search folders found once. The Parakeet
 * and Whisper rows get file operations on one shared ModelLocation, plus a factory for their
 * engine.
 */
#include "engines/registry/EngineEnvironment.h"

#include <chrono>

#include "core/engine/EngineID.h"
#include "engines/common/ChunkAssembly.h"
#include "engines/live/CloudChunkDecoder.h"
#include "engines/models/HubClient.h"
#include "engines/models/ParakeetModels.h"
#include "engines/models/WhisperModels.h"
#include "engines/sherpa/ParakeetEngine.h"
#include "engines/sherpa/SileroSpeechDetector.h"
#include "engines/system/AppleSpeechEngine.h"
#include "engines/system/PocketsphinxRecognizer.h"
#include "engines/system/SystemSpeechModels.h"
#include "engines/whisper/WhisperEngine.h"

namespace orvane::EngineRegistry {

namespace {

namespace fs = std::filesystem;

bool isWhisper(const std::string& id)
{
    // Only these three ids get Whisper back-ends here; any other row falls through.
    return id == EngineID::whisperTurboCompact || id == EngineID::whisperTurbo || id == EngineID::whisperSmall;
}

// A locale of the system recogniser's table with no model is one the user can
// still install; any other locale is not heard at all.
SpeechAssetStatus assetStatus(const std::string& locale, const std::vector<fs::path>& folders)
{
    // A model found in any search folder counts as installed, whatever the table says.
    if (SystemSpeechModels::find(locale, folders))
        return SpeechAssetStatus::installed;
    const auto code = SystemSpeechModels::languageCode(locale);
    const auto& table = SystemSpeechModels::locales();
    // The locale is supported only when the table row for its language code names this exact
    // locale. A locale with no code, or one whose code maps to a different locale, is unsupported.
    const auto row = code ? table.find(*code) : table.end();
    return row != table.end() && row->second == locale ? SpeechAssetStatus::supported : SpeechAssetStatus::unsupported;
}

// The file operations of one model on disk.
LocalModelBackend::Operations fileOperations(
    ModelLocation location, std::shared_ptr<const HubClient> hub, const Clock* clock)
{
    // One shared, unchanging ModelLocation serves the check, download and delete closures, so all
    // three act on the same folder and manifest.
    auto shared = std::make_shared<const ModelLocation>(std::move(location));
    LocalModelBackend::Operations operations;
    operations.isDownloaded = [shared] { return shared->isDownloaded(); };
    operations.download = [shared, hub, clock](const EngineBackend::ProgressHandler& progress, std::stop_token stop) {
        // The options carry the variant and the clock. makeEngine is left empty for the caller to
        // fill.
        ModelDownload::Options options;
        options.variant = shared->variant;
        options.clock = clock;
        shared->download(*hub, progress, options, stop);
    };
    operations.deleteModel = [shared] { shared->remove(); };
    return operations;
}

// The chunk assembly with the spell checker; `started` is the clock's uptime
// when the work began.
auto assembly(const Clock* clock, SpellChecker* spelling)
{
    return [clock, spelling](const std::vector<std::string>& texts, const std::string& engineID,
               const TranscriptionOptions& options, const std::optional<std::string>& language, double started,
               const std::optional<std::string>& note) {
        // The assembly measures from a steady time point; ours is the clock's uptime.
        const auto elapsed = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(clock->uptime() - started));
        return ChunkAssembly::transcript(
            texts, engineID, options, language, std::chrono::steady_clock::now() - elapsed, note, spelling);
    };
}

} // namespace

Dependencies dependencies(const EngineEnvironment& environment)
{
    // Each missing piece is replaced by a shared default, while spelling stays null when absent.
    const Clock* clock = environment.clock ? environment.clock : &SystemClock::shared();
    SpeechGate* gate = environment.gate ? environment.gate : &sherpa::sharedSpeechGate();
    SpellChecker* spelling = environment.spelling;
    // One hub client serves every download closure built below.
    auto hub = std::make_shared<const HubClient>(
        environment.hubEndpoint.empty() ? HubClient::defaultEndpoint() : environment.hubEndpoint);
    const fs::path support = environment.supportFolder;
    // The folder list is fixed at this point; status checks and recognisers built later all use
    // this same list.
    const std::vector<fs::path> folders = SystemSpeechModels::searchFolders(support);

    auto speechRanges = [gate](std::span<const float> samples) { return gate->speechRanges(samples); };
    auto speechTracking = [gate] { return gate->track(); };
    const auto assemble = assembly(clock, spelling);
    // A live session joins its chunks as a whole recording's are joined, with no note.
    const ChunkedLiveSession::Assemble assembleLive
        = [assemble](const std::vector<std::string>& texts, const std::string& engineID,
              const TranscriptionOptions& options, const std::optional<std::string>& language,
              double started) { return assemble(texts, engineID, options, language, started, std::nullopt); };

    Dependencies result;
    result.keys = environment.keys;
    // A cloud client that decodes while recording is wrapped in a chunk decoder that tracks speech
    // through the gate and joins chunks with no note.
    result.liveCloud = [=](std::shared_ptr<TranscriptionEngine> client) -> std::shared_ptr<TranscriptionEngine> {
        return std::make_shared<CloudChunkDecoder>(
            std::move(client), CloudChunkDecoder::Services{speechTracking, assembleLive, clock});
    };
    result.systemSpeech.locale = [](const LanguageSet& languages) { return SystemSpeechModels::locale(languages); };
    result.systemSpeech.status = [folders](const std::string& locale) { return assetStatus(locale, folders); };
    result.systemSpeech.installHint = [](const std::string& locale) { return SystemSpeechModels::installHint(locale); };
    result.systemSpeech.makeEngine = [folders, clock]() -> std::shared_ptr<TranscriptionEngine> {
        return std::make_shared<AppleSpeechEngine>(PocketsphinxRecognizer::factory(folders), *clock);
    };

    // Returns file operations plus an engine factory for the Parakeet row and the Whisper rows,
    // and none for any other row. The loaders are copied from the environment.
    result.localModel = [=, whisperLoader = environment.whisperLoader, parakeetLoader = environment.parakeetLoader](
                            const EngineInfo& row) -> std::optional<LocalModelBackend::Operations> {
        if (row.id == EngineID::parakeetV3) {
            // The location is computed once per row and copied into each closure.
            const ModelLocation location = ParakeetModels::location(support);
            auto operations = fileOperations(location, hub, clock);
            operations.makeEngine = [=]() -> std::shared_ptr<TranscriptionEngine> {
                ParakeetEngine::Services services;
                services.load = parakeetLoader;
                services.location = [location] { return location; };
                services.speechTracking = speechTracking;
                // Parakeet joins its chunks with the live assembly, which passes no note.
                services.assemble = assembleLive;
                services.clock = clock;
                return std::make_shared<ParakeetEngine>(std::move(services));
            };
            return operations;
        }
        if (isWhisper(row.id)) {
            // The variant comes from the catalog's default model for this id, read now.
            const ModelLocation location = WhisperModels::location(row.id, support);
            auto operations = fileOperations(location, hub, clock);
            operations.makeEngine = [=, id = row.id]() -> std::shared_ptr<TranscriptionEngine> {
                WhisperEngine::Services services;
                services.load = whisperLoader;
                services.location = [location] { return location; };
                // Whisper gets the gate's ranges for a whole recording as well as tracking, and
                // the full assembly that can carry a note.
                services.speechRanges = speechRanges;
                services.speechTracking = speechTracking;
                services.assemble = assemble;
                services.clock = clock;
                return std::make_shared<WhisperEngine>(id, std::move(services));
            };
            return operations;
        }
        return std::nullopt;
    };
    return result;
}

std::unique_ptr<ModelManager> makeModelManager(
    const EngineEnvironment& environment, Scheduler& ui, BackgroundWork& work)
{
    // The back-ends built from these dependencies go to the manager together with the ui scheduler
    // and the background work it is given.
    return std::make_unique<ModelManager>(makeBackends(dependencies(environment)), ui, work);
}

} // namespace orvane::EngineRegistry
