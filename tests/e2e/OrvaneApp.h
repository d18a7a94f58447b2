#pragma once

// The application under test: its settings written before it starts, the
// binary started on the private desktop with the OpenAI API moved to the
// stand-in service, ready once it holds its hotkey, stopped by process id;
// afterwards its log and history are read from the desktop's XDG folders.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/history/HistoryRecord.h"
#include "core/settings/AppSettings.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/OutsideNetworkTrap.h"

namespace orvane::e2e {

class OrvaneApp {
public:
    // The settings of a dictation with the cloud engine: onboarding done,
    // OpenAI with no fallback, URL commands allowed, the mode that keeps the
    // text as spoken (no rewriting), no sounds.
    static AppSettings cloudSettings();
    // Writes the settings document where the application reads it.
    static void writeSettings(const AppSettings& settings);
    // The settings as the application last saved them (the defaults when none).
    static AppSettings storedSettings();

    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `binary` with ORVANE_OPENAI_BASE_URL = `serviceURL` and these
    // variables besides this process's; its standard error goes to a file
    // beside the log. Its requests to anywhere off this machine go to a trap
    // that refuses them; each one fails the running test when the application
    // goes.
    OrvaneApp(const std::string& binary, const std::string& serviceURL, const Environment& environment = {});
    ~OrvaneApp();
    OrvaneApp(const OrvaneApp&) = delete;
    OrvaneApp& operator=(const OrvaneApp&) = delete;

    // Waits until the application has started its keyboard tap (it logs it),
    // then whether it holds its hotkey: an X grab of `keycode` that this
    // process can no longer take. (Trying the grab earlier could take the key
    // at the very moment the application grabs it, which would fail.)
    bool waitUntilReady(const std::string& display, unsigned keycode, double seconds);
    bool isRunning();
    pid_t pid() const;
    // Ends the application (SIGTERM, then SIGKILL) and waits for it.
    void stop();

    // Runs the binary once more with these arguments (a link handed to the
    // running instance), waits for it; its exit status.
    int runAgain(const std::vector<std::string>& arguments);

    // What the application tried to reach off this machine, so far.
    std::vector<std::string> outsideAttempts() const { return trap_.attempts(); }

    // Everything in the log folder, and the standard error.
    static std::string logText();
    std::string standardError() const;
    // What this start of the application has logged.
    std::string log() const;
    // Waits until its log holds `text`.
    bool logShows(const std::string& text, double seconds) const;
    // Waits until the recorder of a new take gets its first sound (it logs
    // it with its delay after the press): from then on nothing said is lost.
    bool waitUntilListening(double seconds);
    // The delays of every take's first sound after its press, in seconds.
    std::vector<double> firstSoundDelays() const;
    // The history's records as the application stored them.
    static std::vector<HistoryRecord> history();
    static std::filesystem::path historyFolder();

private:
    // The variables of every start of the binary: this process's, then these.
    std::vector<std::string> withEnvironment(std::vector<std::string> argv) const;

    std::string binary_;
    OutsideNetworkTrap trap_;
    Environment environment_;
    std::filesystem::path stderrFile_;
    std::size_t logBefore_ = 0;
    std::size_t takesHeard_ = 0;
    std::unique_ptr<test::ChildProcess> process_;
};

} // namespace orvane::e2e
