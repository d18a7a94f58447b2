#pragma once

// The launch arguments of a developer tool run: which tool takes the launch,
// how option values are read, and the few numbers the tools derive from them.
// Pure functions over the argument list (the program path at index 0
// included); nothing here touches settings, files or the process.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::CLITools {

using Arguments = std::vector<std::string>;

enum class Tool {
    none,           // the normal start-up follows
    help,           // the list of options
    crash,          // the crash-report test
    listEngines,    // one line per speech engine
    download,       // a model download
    sendTestReport, // one test error report
    stream,         // a file fed to the streaming engine
    rewrite,        // a text through a mode's language model
    transcribe,     // a file through recognition and the text steps
};

// What a launch asks for.
struct ToolChoice {
    Tool tool = Tool::none;
    // The option's value: engine id, file path or text; empty for the others.
    std::string value;
    // "--report" was given with a tool that honours it (every tool but the
    // crash test), or without a tool: then for the start-up that follows.
    bool reportOn = false;
    // The engine statuses are refreshed before the tool starts (and it waits 1.5 s).
    bool refreshFirst = false;

    friend bool operator==(const ToolChoice&, const ToolChoice&) = default;
};

// The argument after the first one equal to `flag`, unchanged (also when it
// begins with two hyphens); none when no argument equals the flag or the
// first that does is the last argument.
std::optional<std::string> valueAfter(std::string_view flag, const Arguments& arguments);
bool contains(const Arguments& arguments, std::string_view option);

// "--help" or "-h" anywhere but in the place of an option's value.
bool asksForHelp(const Arguments& arguments);

// The tool that takes the launch, in the order of precedence: help, the crash
// test, the engine list, a download with its engine id, the test report, the
// streaming test, the rewrite test and the transcription test, each of the
// last four only when its option has a value. An option without its value
// takes nothing, and the next rule is tried.
ToolChoice choose(const Arguments& arguments);

// What the normal start-up is given when no tool takes the launch: the
// arguments left once the tools' options (and the values of those that take
// one) are set aside, whether "--report" or "--version" was among them, and
// the first unknown option.
struct StartupArguments {
    Arguments rest; // without the program path
    bool reportsOn = false;
    // "--version": print the version and end.
    bool version = false;
    // The first argument that looks like an option but is none of the known.
    std::optional<std::string> unknownOption;

    friend bool operator==(const StartupArguments&, const StartupArguments&) = default;
};
StartupArguments startupArguments(const Arguments& arguments);

// The usage shown with a refused option.
std::string usageText();

// The text shown for "--help".
std::string helpText();

// How many requests the rewrite test sends.
struct RunCount {
    int runs = 1;
    // Why the given value was not used as it stands; empty when it was.
    std::string note;

    friend bool operator==(const RunCount&, const RunCount&) = default;
};
inline constexpr int maxRuns = 100;
// "--runs": a whole decimal number (an optional sign and digits, nothing
// else); missing or not such a number gives one run; a negative number gives
// none and a number above `maxRuns` gives `maxRuns`, each with a note.
RunCount runCount(const std::optional<std::string>& value);

// The output-token limit of a rewrite request: twice the user-perceived
// characters of the text, at least 256 and at most 4096.
int maxTokens(std::string_view text);

} // namespace orvane::CLITools
