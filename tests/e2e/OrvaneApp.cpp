/*
 * Runs the application binary for end-to-end tests and watches what it does. Settings go into the
 * defaults file the application reads. The binary starts under a shell that sends its standard
 * error to a file. Its log folder and history database are read back to see the results. Log text
 * is taken from the offset recorded at construction, so each instance sees only what came after
 * it. Readiness means a log line plus a check that the hotkey is already grabbed on the X display.
 * The destructor stops the process and adds a test failure for each attempt the trap lists.
 */
#include "tests/e2e/OrvaneApp.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/common/DefaultsStore.h"
#include "core/common/Json.h"
#include "core/common/XdgPaths.h"
#include "core/engine/EngineID.h"
#include "core/history/HistoryStore.h"
#include "core/settings/Mode.h"
#include "core/settings/SettingsStore.h"

// After our headers: Xlib's macros clash with them.
#include <X11/Xlib.h>

namespace orvane::e2e {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Set by the error handler below. Xlib error handlers get no user pointer, so the result goes
// through this global, which keyIsGrabbed clears before each check.
bool grabFailed = false;

// A refused XGrabKey arrives later as a BadAccess error, not as a return value. Returning 0 lets
// Xlib carry on without ending the process.
int noteGrabFailure(Display*, XErrorEvent* event)
{
    if (event->error_code == BadAccess)
        grabFailed = true;
    return 0;
}

// Whether another client holds a passive grab of the key with no modifiers.
bool keyIsGrabbed(const std::string& display, unsigned keycode)
{
    // Returns false when the display cannot be opened, so waitUntilReady then reports the
    // application as not ready.
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    grabFailed = false;
    auto previous = XSetErrorHandler(noteGrabFailure);
    const Window root = DefaultRootWindow(d);
    // Only the bare key is tried, with no modifiers. A grab the application holds with modifiers
    // is not detected here.
    XGrabKey(d, static_cast<int>(keycode), 0, root, False, GrabModeAsync, GrabModeAsync);
    // XSync makes the server answer the grab first, so the handler has already run when grabFailed
    // is read.
    XSync(d, False);
    const bool taken = grabFailed;
    if (!taken)
        XUngrabKey(d, static_cast<int>(keycode), 0, root);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return taken;
}

} // namespace

// A known starting state: onboarding done, sounds off, the OpenAI engine with no fallback, the raw
// mode, and recorded audio kept.
AppSettings OrvaneApp::cloudSettings()
{
    AppSettings settings;
    settings.general.onboardingCompleted = true;
    settings.general.playSounds = false;
    settings.general.allowURLControl = true;
    settings.general.launchAtLogin = false;
    settings.general.errorReportsAsked = true;
    settings.recognition.activeEngineID = std::string(EngineID::openAI);
    settings.modes.activeID = Mode::rawID();
    settings.recognition.setFallbackEngineID(std::nullopt);
    settings.recognition.decodeWhileRecording = false;
    settings.audio.playback = PlaybackAction::keep;
    settings.audio.boostMic = false;
    return settings;
}

void OrvaneApp::writeSettings(const AppSettings& settings)
{
    DefaultsStore store(XdgPaths::defaultsFile());
    store.set(SettingsStore::key, settings.toJson());
}

AppSettings OrvaneApp::storedSettings()
{
    DefaultsStore defaults(XdgPaths::defaultsFile());
    const auto value = defaults.value(SettingsStore::key);
    return value ? AppSettings::decodeTolerant(json::dump(*value)) : AppSettings();
}

OrvaneApp::OrvaneApp(const std::string& binary, const std::string& serviceURL, const Environment& environment)
    : binary_(binary)
    , environment_(trap_.environment())
    , stderrFile_(XdgPaths::stateHome() / "orvane-stderr.txt")
{
    environment_.insert(environment_.end(), environment.begin(), environment.end());
    fs::create_directories(stderrFile_.parent_path());
    // log() later drops this many characters. For example, 1200 characters of older logs here
    // means only text after them counts.
    logBefore_ = logText().size();
    ::setenv("ORVANE_OPENAI_BASE_URL", serviceURL.c_str(), 1);
    // exec keeps the shell's process id, so the application is stopped by it.
    std::vector<std::string> argv{"sh", "-c", "exec \"$@\" 2>\"$0\"", stderrFile_.string()};
    argv = withEnvironment(std::move(argv));
    argv.push_back(binary_);
    process_ = std::make_unique<test::ChildProcess>(argv);
}

OrvaneApp::~OrvaneApp()
{
    stop();
    for (const std::string& attempt : trap_.attempts())
        ADD_FAILURE() << "the application tried to reach " << attempt << " off this machine";
}

std::vector<std::string> OrvaneApp::withEnvironment(std::vector<std::string> argv) const
{
    argv.push_back("env");
    for (const auto& [name, value] : environment_)
        argv.push_back(name + "=" + value);
    return argv;
}

bool OrvaneApp::waitUntilReady(const std::string& display, unsigned keycode, double seconds)
{
    const bool tapStarted = test::waitUntil(
        seconds, [&] { return !isRunning() || log().find("Перехват клавиатуры запущен") != std::string::npos; });
    return tapStarted && isRunning() && keyIsGrabbed(display, keycode);
}

bool OrvaneApp::isRunning()
{
    // A status from wait(0) means the process has already exited.
    return process_ && !process_->wait(0).has_value();
}

pid_t OrvaneApp::pid() const
{
    return process_ ? process_->pid() : -1;
}

void OrvaneApp::stop()
{
    if (process_)
        process_->stop();
}

int OrvaneApp::runAgain(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = withEnvironment({});
    argv.push_back(binary_);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test::ChildProcess second(argv);
    // A second start that has not finished within 60 seconds gives -1.
    return second.wait(60).value_or(-1);
}

std::string OrvaneApp::logText()
{
    std::string all;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(XdgPaths::logFolder(), error))
        if (entry.is_regular_file())
            all += readFile(entry.path());
    return all;
}

std::string OrvaneApp::log() const
{
    const std::string all = logText();
    // If the log text is now shorter than the recorded offset, min makes substr begin at the end
    // and return an empty string.
    return all.substr(std::min(logBefore_, all.size()));
}

bool OrvaneApp::logShows(const std::string& text, double seconds) const
{
    return test::waitUntil(seconds, [&] { return log().find(text) != std::string::npos; });
}

bool OrvaneApp::waitUntilListening(double seconds)
{
    const bool listens = test::waitUntil(seconds, [&] { return firstSoundDelays().size() > takesHeard_; });
    // Updated even after a timeout, so the next call waits for a recording beyond those already
    // counted.
    takesHeard_ = firstSoundDelays().size();
    return listens;
}

std::vector<double> OrvaneApp::firstSoundDelays() const
{
    const std::string firstSound = "Звук пишется с ";
    const std::string text = log();
    std::vector<double> delays;
    for (auto at = text.find(firstSound); at != std::string::npos; at = text.find(firstSound, at + 1))
        delays.push_back(std::strtod(text.c_str() + at + firstSound.size(), nullptr) / 1000.0);
    return delays;
}

std::string OrvaneApp::standardError() const
{
    return readFile(stderrFile_);
}

fs::path OrvaneApp::historyFolder()
{
    std::error_code error;
    // The error_code forms avoid exceptions, so a missing data folder just ends the walk and gives
    // an empty path, and history() then returns no records.
    for (auto it = fs::recursive_directory_iterator(XdgPaths::dataHome(), error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == "history.sqlite")
            return it->path().parent_path();
    }
    return {};
}

std::vector<HistoryRecord> OrvaneApp::history()
{
    const fs::path folder = historyFolder();
    if (folder.empty())
        return {};
    HistoryStore store(folder);
    return store.all();
}

} // namespace orvane::e2e
