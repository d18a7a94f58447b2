/*
 * Turns one clip into a Text, Rejected, Failed or Cancelled outcome. run takes the engine order
 * from EngineSelection and builds a substitution notice. For each engine in that order, it first
 * tries the live session's finish when the session belongs to that engine, and otherwise
 * transcribes the whole clip under the time limit. A failure is logged or reported, then the next
 * engine is tried unless an OrvaneError forbids falling back. The first transcript goes to
 * filtered, which turns blank or hallucinated text away. The private helpers build the user texts
 * from catalog names and statuses.
 */
#include "app/dictation/TranscriptionStep.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "app/dictation/EngineReportPolicy.h"
#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"
#include "core/diagnostics/Log.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/engine/WithTimeout.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/text/HallucinationFilter.h"

namespace orvane {

namespace {

// Compares the transcript fields that the outcomes' equality relies on.
bool sameTranscript(const Transcript& a, const Transcript& b)
{
    return a.text == b.text && a.engineID == b.engineID && a.detectedLanguage == b.detectedLanguage
        && a.processingTime == b.processingTime && a.note == b.note;
}

// "notDownloaded", "downloading(0.5)", "unavailable(Нет сети)" …
std::string statusText(const ModelManager::Status& status)
{
    using Case = ModelManager::Status::Case;
    switch (status.kind()) {
    case Case::ready: return "ready";
    case Case::readyWithNote: return "readyWithNote(" + status.text() + ")";
    case Case::downloading: {
        char fraction[32];
        // %g keeps the fraction short: 0.5 prints as 0.5, not 0.500000.
        std::snprintf(fraction, sizeof fraction, "%g", status.fraction());
        return std::string("downloading(") + fraction + ")";
    }
    case Case::preparing: return "preparing";
    case Case::notDownloaded: return "notDownloaded";
    case Case::needsKey: return "needsKey";
    case Case::unavailable: return "unavailable(" + status.text() + ")";
    }
    return "unavailable";
}

// Every other kind, including the ready ones, gets the generic unavailable wording.
std::string notReadyReason(const ModelManager::Status& status)
{
    using Case = ModelManager::Status::Case;
    switch (status.kind()) {
    case Case::downloading: return "ещё скачивается";
    case Case::notDownloaded: return "не скачана";
    case Case::needsKey: return "нет ключа";
    default: return "недоступна";
    }
}

// Rethrows to test the type. An OrvaneError is copied into holder and the result points into it,
// so the pointer is valid only while holder lives. The result is null for a null pointer or any
// other exception.
const OrvaneError* ownError(const std::exception_ptr& error, std::optional<OrvaneError>& holder)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OrvaneError& own) {
        holder = own;
        return &*holder;
    } catch (...) {
    }
    return nullptr;
}

// The error as the user reads it: an OrvaneError's sentence, else what it says.
std::string userText(const std::exception_ptr& error)
{
    // A null pointer or an exception not derived from std::exception gives an empty string, which
    // callers replace with their own text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OrvaneError& own) {
        return CoreTexts::errorDescription(own);
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
    }
    return {};
}

std::string reasonText(HallucinationFilter::Reason reason)
{
    using R = HallucinationFilter::Reason;
    switch (reason) {
    case R::empty: return "пусто";
    case R::knownPhrase: return "похоже на тишину (типичная фраза-галлюцинация)";
    case R::unrealisticSpeed: return "слишком много текста для такой короткой записи";
    case R::hintEcho: return "модель повторила подсказку словаря";
    case R::dictionaryEcho: return "модель повторила слова из словаря";
    case R::promptEcho: return "модель повторила образец пунктуации";
    }
    return "пусто";
}

// Cancels the live session on every way out of the step.
struct LiveEnd {
    std::shared_ptr<LiveChunkedTranscription> live;
    // Runs on every return from run, the successful ones included, so the session is always
    // cancelled once the step ends.
    ~LiveEnd()
    {
        if (live)
            live->cancel();
    }
};

} // namespace

bool operator==(const TranscriptionStep::Text& a, const TranscriptionStep::Text& b)
{
    return sameTranscript(a.transcript, b.transcript) && a.warning == b.warning;
}

bool operator==(const TranscriptionStep::Rejected& a, const TranscriptionStep::Rejected& b)
{
    return sameTranscript(a.raw, b.raw) && a.reason == b.reason;
}

TranscriptionStep::TranscriptionStep(
    TranscriptionModels& models, const Clock& clock, TimeLimit limit, RoadReports reports)
    : models_(models)
    , clock_(clock)
    , limit_(std::move(limit))
    , reports_(std::move(reports))
{
    // With no limit given, the step uses withTimeout.
    if (!limit_) {
        limit_ = [](double seconds, std::function<Transcript(std::stop_token)> work, std::stop_token caller) {
            return withTimeout(seconds, std::move(work), caller);
        };
    }
}

TranscriptionStep::Outcome TranscriptionStep::run(AudioClip clip, const AppSettings& settings,
    const std::optional<std::string>& engineOverride, std::shared_ptr<LiveChunkedTranscription> live,
    std::optional<std::vector<float>> liveRecording, const OnEngine& onEngine, std::stop_token stop) const
{
    // Declared first, so it is destroyed after the other locals on every way out.
    const LiveEnd liveEnd{live};
    // Shared so that a timed-out call, still running on its own thread after run returns, can keep
    // reading the clip.
    const auto sharedClip = std::make_shared<const AudioClip>(std::move(clip));
    const auto recording = liveRecording ? std::make_shared<const std::vector<float>>(std::move(*liveRecording))
                                         : std::shared_ptr<const std::vector<float>>();

    // The choice.
    const std::string wanted = engineOverride ? *engineOverride : settings.recognition.activeEngineID;
    const std::optional<std::string> fallback = settings.recognition.fallbackEngineID();
    // An engine counts as runnable when it is ready, ready with a note, or preparing. The choice
    // gives the order to try, the primary and any substitution.
    const EngineSelection::Choice choice = EngineSelection::choose(
        wanted, fallback,
        [this](const std::string& id) {
            using Case = ModelManager::Status::Case;
            const auto kind = models_.status(id).kind();
            return kind == Case::ready || kind == Case::readyWithNote || kind == Case::preparing;
        },
        [this](const std::string& id) { return models_.isPreparing(id); },
        [this, &fallback](const std::string& id) { return models_.readyAlternative(id, fallback); });

    // The substitution notice, and the report of an engine that is not ready.
    std::optional<std::string> notice;
    if (const auto& substitution = choice.substitution) {
        const ModelManager::Status wantedStatus = models_.status(substitution->wanted);
        notice = substitutionText(*substitution, wantedStatus);
        // Only a not-ready substitution is reported, and at most once per launch. A preparing one
        // gets just the notice.
        if (substitution->kind == EngineSelection::Substitution::Kind::notReady && reports_.report) {
            reports_.report("Модель " + substitution->wanted + " не готова (" + statusText(wantedStatus)
                    + ") — использована " + substitution->used,
                Reporter::Level::warning, "engine-not-ready", ReportPolicy::oncePerLaunch);
        }
    }

    std::exception_ptr lastError;
    for (const std::string& id : choice.order) {
        const std::shared_ptr<TranscriptionEngine> engine = models_.engine(id, settings);
        // An engine that cannot be made is skipped without setting lastError.
        if (!engine)
            continue;
        const TranscriptionOptions options = SettingsQueries::transcriptionOptions(settings, id);
        if (onEngine)
            onEngine(id);
        const bool isLocal = engine->isLocal();
        // A local engine gets 120 s; a cloud engine gets the timeout from settings.
        const double limit = isLocal ? localLimitSeconds : settings.recognition.cloudTimeoutSeconds;
        const double startedAt = clock_.uptime();

        std::optional<Transcript> result;
        // The live session is used only for its own engine, and only the first time that engine
        // comes up in the order.
        if (live && live->engineID() == id) {
            try {
                result = limit_(
                    limit,
                    [live, recording](std::stop_token workStop) {
                        std::optional<std::span<const float>> samples;
                        if (recording)
                            samples = std::span<const float>(*recording);
                        return live->finish(samples, workStop);
                    },
                    stop);
            } catch (...) {
                // After a failed finish the session is cancelled, and the same engine then
                // transcribes the whole clip below.
                live->cancel();
                if (stop.stop_requested())
                    return Cancelled{};
                Log::warn("Распознавание во время записи не удалось (" + Log::describe(std::current_exception())
                    + ") — распознаю запись целиком обычным способом");
            }
        }

        if (!result) {
            // The whole clip gets what the live attempt left of the limit, but never less than 20
            // s. For example, limit 120 with 30 s spent gives 90, while 110 s spent gives 20.
            const double remaining = std::max(limit - (clock_.uptime() - startedAt), wholeClipFloorSeconds);
            try {
                result = limit_(
                    remaining,
                    [engine, sharedClip, options](
                        std::stop_token workStop) { return engine->transcribe(*sharedClip, options, workStop); },
                    stop);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (stop.stop_requested())
                    return Cancelled{};
                const std::string message = "Распознавание (" + id + ") не удалось: " + Log::describe(error);
                // The policy depends on the error and on whether the engine is local. With never,
                // the failure goes only to the info log.
                const ReportPolicy policy = ErrorReporter::policy(error, isLocal);
                if (policy == ReportPolicy::never)
                    Log::info(message);
                else if (reports_.error)
                    reports_.error(message, policy, std::source_location::current());
                lastError = error;
                std::optional<OrvaneError> holder;
                // An OrvaneError that rules out fallback ends the loop. Any other failure moves on
                // to the next engine.
                if (const OrvaneError* own = ownError(error, holder); own && !own->shouldFallback())
                    break;
                continue;
            }
        }

        std::optional<std::string> warning;
        // The primary engine's warning is the substitution notice, or else its own note. Any other
        // engine's warning explains why the primary failed, using the last error.
        if (id == choice.primary)
            warning = notice ? notice : result->note;
        else
            warning = failedText(choice.primary, id, lastError);
        return filtered(std::move(*result), sharedClip->duration(), settings, std::move(warning));
    }

    // A stop request wins over reporting failure, even when every engine failed.
    if (stop.stop_requested())
        return Cancelled{};
    // With no error, or an error without readable text, the message is the no-speech text.
    std::string message = lastError ? userText(lastError) : std::string(noSpeech);
    if (message.empty())
        message = noSpeech;
    return Failed{std::move(message), choice.primary};
}

std::string TranscriptionStep::name(const std::string& id) const
{
    // Falls back to the raw id when the catalog has no row.
    if (const auto row = models_.info(id))
        return row->name;
    return id;
}

std::string TranscriptionStep::substitutionText(
    const EngineSelection::Substitution& substitution, const ModelManager::Status& wantedStatus) const
{
    // A preparing engine gets a one-time-setup message; any other substitution names the reason
    // from the wanted engine's status.
    if (substitution.kind == EngineSelection::Substitution::Kind::preparing) {
        return name(substitution.wanted)
            + " настраивается под этот компьютер — это один раз, несколько минут. Пока распознала "
            + name(substitution.used) + ".";
    }
    return name(substitution.wanted) + " " + notReadyReason(wantedStatus) + " — распознала " + name(substitution.used)
        + ". Подробнее: Настройки → Модели.";
}

std::string TranscriptionStep::failedText(
    const std::string& primary, const std::string& used, const std::exception_ptr& error) const
{
    std::string reason = "не сработала";
    std::optional<OrvaneError> holder;
    const OrvaneError* own = ownError(error, holder);
    if (own && own->kind() == OrvaneError::Case::network) {
        reason = "нет связи";
    } else if (own && own->kind() == OrvaneError::Case::timeout) {
        // On a timeout, the wording depends on whether the primary's catalog row marks it as a
        // cloud engine.
        const auto row = models_.info(primary);
        reason = row && row->isCloud() ? "не ответила вовремя" : "слишком долго загружалась";
    } else if (error) {
        std::string description = userText(error);
        if (!description.empty()) {
            // Cut by graphemes, not bytes, so no character is split. For example, a 120-grapheme
            // description keeps its first 90 and gains an ellipsis.
            if (TextServices::graphemeCount(description) > static_cast<std::size_t>(descriptionLimit))
                description = TextServices::graphemePrefix(description, descriptionLimit) + "…";
            reason = "не сработала (" + description + ")";
        }
    }
    return name(primary) + " " + reason + " — распознала " + name(used);
}

TranscriptionStep::Outcome TranscriptionStep::filtered(
    Transcript transcript, double duration, const AppSettings& settings, std::optional<std::string> warning) const
{
    // Whitespace-only text fails with the no-speech message, checked before the filter and even
    // when the filter is off.
    if (TextServices::trimmed(transcript.text).empty())
        return Failed{noSpeech, transcript.engineID};
    if (!settings.recognition.hallucinationFilter)
        return Text{std::move(transcript), std::move(warning)};
    const std::vector<std::string> terms = settings.text.dictionary.terms();
    // The hint is built from the dictionary terms, limited by hintLimit.
    const std::optional<std::string> hint = PromptBuilder::speechHint(terms, hintLimit);
    const auto row = models_.info(transcript.engineID);
    // Engines whose catalog row marks them as hallucinating on silence are checked more strictly
    // by the filter.
    const bool silenceProne = row && row->has(EngineCapabilities::hallucinatesOnSilence);
    HallucinationFilter::Verdict verdict
        = HallucinationFilter::check(transcript.text, duration, terms, hint, silenceProne);
    if (verdict.reason) {
        const std::string reason = reasonText(*verdict.reason);
        Log::info("Фильтр галлюцинаций: " + reason);
        // The engine's raw text is kept in the rejection along with the reason.
        return Rejected{std::move(transcript), reason};
    }
    // An accepted text is replaced by the filter's cleaned version.
    transcript.text = std::move(verdict.text);
    return Text{std::move(transcript), std::move(warning)};
}

} // namespace orvane
