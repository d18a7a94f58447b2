/*
 * Builds, for one tool run, the services the tools use and hands them over as a context and a
 * report access. Parts owns every service, and its members are made in declaration order, so each
 * can refer to those above it. The constructor then builds the model manager, the transcription
 * step and the context on top. The context's callbacks capture the Parts object, which lives on
 * the heap as long as the runtime does.
 */
#include "app/tools/launch/ToolRuntime.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/dictation/AudioFileLoader.h"
#include "app/dictation/ModeProcessing.h"
#include "app/dictation/TranscriptionModels.h"
#include "app/dictation/TranscriptionStep.h"
#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/Log.h"
#include "core/settings/SettingsStore.h"
#include "engines/registry/EngineEnvironment.h"
#include "engines/services/KeychainStore.h"
#include "engines/services/LLMFactory.h"
#include "engines/whisper/WhisperContext.h"
#include "kit/common/QtMainThreadDispatcher.h"
#include "kit/common/QtScheduler.h"
#include "platform/hunspell/HunspellSpellChecker.h"
#include "platform/secret/LibsecretStore.h"

namespace orvane::CLITools {

namespace {

// Lets the main thread's event loop run for a while: the model manager's
// updates and the status refresh arrive meanwhile.
void pump(double seconds)
{
    QEventLoop loop;
    // The loop is the timer's context, and the interval is truncated to whole milliseconds: 0.1 s
    // waits 100 ms.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

DictationOutcome outcomeOf(const TranscriptionStep::Outcome& outcome)
{
    DictationOutcome result;
    // Each checked variant alternative maps to one kind; any alternative not checked here counts
    // as cancelled.
    if (const auto* text = std::get_if<TranscriptionStep::Text>(&outcome)) {
        result.kind = DictationOutcome::Kind::text;
        result.transcript = text->transcript;
        result.warning = text->warning;
    } else if (const auto* rejected = std::get_if<TranscriptionStep::Rejected>(&outcome)) {
        result.kind = DictationOutcome::Kind::rejected;
        // A rejection keeps the raw transcript that was refused.
        result.transcript = rejected->raw;
        result.reason = rejected->reason;
    } else if (const auto* failed = std::get_if<TranscriptionStep::Failed>(&outcome)) {
        result.kind = DictationOutcome::Kind::failed;
        result.message = failed->message;
        result.engineID = failed->engineID;
    } else {
        result.kind = DictationOutcome::Kind::cancelled;
    }
    return result;
}

// Lines of the services, and whisper.cpp's own, go to the log file, never to
// the tools' output or standard error.
void logThroughTheLog()
{
    whisper::WhisperContext::routeLogToCoreLog();
    CoreLog::setSink([](CoreLog::Level level, std::string_view message) {
        switch (level) {
        case CoreLog::Level::info: return Log::info(message);
        case CoreLog::Level::warn: return Log::warn(message);
        // Errors logged by the services are filed with the always report policy under a fixed
        // source name.
        case CoreLog::Level::error: return Log::error(message, ReportPolicy::always, "common/CoreLog", 0);
        }
    });
}

} // namespace

struct ToolRuntime::Parts {
    explicit Parts(ToolConsole& console)
        : console(console)
    {
    }

    ToolConsole& console;
    // First of all, so that what the services log while being made goes to the log.
    bool logging = (logThroughTheLog(), true);
    kit::QtScheduler ui;
    kit::QtMainThreadDispatcher mainThread;
    // Made before settings, which is given a reference to it; these members are constructed in the
    // order they are listed.
    std::unique_ptr<DefaultsStore> defaults = ToolRuntime::readOnlyDefaults();
    SettingsStore settings{*defaults, ui};
    LibsecretStore secrets;
    KeychainStore keys{secrets};
    // Decides at chunk seams whether a capital stays.
    HunspellSpellChecker spelling;
    LLMFactory llm{keys};
    std::unique_ptr<ModelManager> models;
    std::unique_ptr<ManagedTranscriptionModels> stepModels;
    std::unique_ptr<TranscriptionStep> step;
    std::unique_ptr<ToolContext> context;
    std::unique_ptr<ReportAccess> reports;
};

ToolRuntime::ToolRuntime(ToolConsole& console)
    : parts_(std::make_unique<Parts>(console))
{
    Parts& p = *parts_;
    // The reporter learns its main thread and endpoint before the engines and the transcription
    // step are made.
    ErrorReporter::setMainThread(p.mainThread);
    ErrorReporter::configure(ErrorReporter::buildEndpoint());
    // Whatever happens, nothing of this run is written to the user's settings.
    p.settings.setEphemeral(true);

    EngineEnvironment environment;
    environment.supportFolder = XdgPaths::supportFolder();
    environment.keys = &p.keys;
    environment.spelling = &p.spelling;
    // The model manager gets the spelling and key services by pointer from Parts; the destructor
    // resets the manager before those members are destroyed.
    p.models = EngineRegistry::makeModelManager(environment, p.ui, ThreadWork::shared());
    p.stepModels = std::make_unique<ManagedTranscriptionModels>(*p.models, p.mainThread);
    p.step = std::make_unique<TranscriptionStep>(*p.stepModels);

    // The callbacks must stay in the order of ToolContext's fields, since this is aggregate
    // initialization.
    p.context = std::make_unique<ToolContext>(ToolContext{
        p.console,
        *p.models,
        SystemClock::shared(),
        [&p] { return p.settings.settings(); },
        pump,
        [] { Log::flush(); },
        [](const std::filesystem::path& file) { return AudioFileLoading::load(file); },
        [&p](std::string_view id) { return p.llm.provider(id); },
        [](const std::string& name) -> std::optional<std::string> {
            // An unset variable gives none; a set but empty one gives an empty string.
            const char* value = std::getenv(name.c_str());
            if (!value)
                return std::nullopt;
            return std::string(value);
        },
        [&p](const std::string& text, const Mode& mode, const AppSettings& settings) {
            // No application name is passed, as the context's contract asks.
            return ModeProcessing::run(text, mode, std::nullopt, settings, ModeProcessing::Services::from(p.llm));
        },
        [&p](const AudioClip& clip, const AppSettings& settings, const std::string& engineID,
            const std::function<void(const std::string&)>& onEngine) {
            return outcomeOf(p.step->run(clip, settings, engineID, nullptr, std::nullopt, onEngine));
        },
    });
    // Reporting permission starts from the stored setting; "--report" can raise it later in
    // runTool.
    p.reports = std::make_unique<ReportAccess>(ReportAccess{ErrorReporter::shared(),
        p.settings.settings().general.sendErrorReports, reportServiceName(ErrorReporter::buildEndpoint()),
        [](std::string_view message) { Log::error(message, ReportPolicy::always); }});
}

ToolRuntime::~ToolRuntime()
{
    // Reports filed during the run get their chance to leave, as at any quit.
    ErrorReporter::flush(3);
    // Reset in reverse of how they were built: the context's callbacks use the step and the
    // models, and the step uses the models through its wrapper.
    parts_->reports.reset();
    parts_->context.reset();
    parts_->step.reset();
    parts_->stepModels.reset();
    parts_->models.reset();
    Log::flush();
    // Cleared only after the flush, so logging from the teardown above still goes through the log.
    CoreLog::setSink({});
}

ToolContext& ToolRuntime::context()
{
    return *parts_->context;
}

ReportAccess& ToolRuntime::reports()
{
    return *parts_->reports;
}

const AppSettings& ToolRuntime::settings() const
{
    return parts_->settings.settings();
}

Scheduler& ToolRuntime::scheduler()
{
    return parts_->ui;
}

std::unique_ptr<DefaultsStore> ToolRuntime::readOnlyDefaults()
{
    auto store = std::make_unique<DefaultsStore>();
    // The file is only opened for reading and parsed here, so the user's defaults stay untouched.
    std::ifstream file(XdgPaths::defaultsFile(), std::ios::binary);
    if (!file)
        return store;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    try {
        const json::Value values = json::parse(bytes.str());
        // A top level that is not an object sets nothing, and a missing file returns the empty
        // store above.
        if (values.is_object()) {
            for (const auto& [key, value] : values.items())
                store->set(key, value);
        }
    } catch (...) {
        // A file that does not read gives the defaults for this run; it stays as it is.
    }
    return store;
}

} // namespace orvane::CLITools
