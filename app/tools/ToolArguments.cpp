/*
 * Parses the command line for the developer tools and for a normal start. Lookups are plain scans.
 * valueAfter takes the argument that follows an option, and options that take values have their
 * next argument skipped, so a value such as "--help" is not read as an option. choose picks one
 * tool in a fixed order, and startupArguments sorts the rest for a normal start. The remaining
 * functions supply the usage and help texts, the run count and a token budget.
 */
#include "app/tools/ToolArguments.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/common/CharacterBreaks.h"

namespace orvane::CLITools {

namespace {

// Options whose next argument is their value, never an option of its own.
constexpr std::array<std::string_view, 8> valueOptions{
    "--download", "--stream", "--rewrite", "--transcribe", "--mode", "--instruction-file", "--runs", "--engine"};

// Used so that the argument after one of these options is never treated as an option.
bool takesValue(std::string_view option)
{
    return std::find(valueOptions.begin(), valueOptions.end(), option) != valueOptions.end();
}

// The tools' options that stand alone.
constexpr std::array<std::string_view, 12> flagOptions{"--crash", "--report", "--list-engines", "--send-test-report",
    "--as-dictation", "--no-terms", "--no-vad", "--live", "--realtime", "--progress", "--help", "-h"};

bool isFlag(std::string_view option)
{
    return std::find(flagOptions.begin(), flagOptions.end(), option) != flagOptions.end();
}

} // namespace

std::optional<std::string> valueAfter(std::string_view flag, const Arguments& arguments)
{
    // Only the first occurrence counts. An option given last, with nothing after it, has no value.
    const auto found = std::find(arguments.begin(), arguments.end(), flag);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

bool contains(const Arguments& arguments, std::string_view option)
{
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

bool asksForHelp(const Arguments& arguments)
{
    // Starting at 1 skips the program name and always leaves a previous argument to check.
    // "--rewrite --help" rewrites the text "--help" instead of showing help.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if ((arguments[i] == "--help" || arguments[i] == "-h") && !takesValue(arguments[i - 1]))
            return true;
    }
    return false;
}

ToolChoice choose(const Arguments& arguments)
{
    // The order of these checks sets precedence: help, then crash, then the first tool in this
    // list, whatever order the user typed. The two booleans carry --report and a flag that is set
    // only for the listing, the test report and the stream.
    if (asksForHelp(arguments))
        return {Tool::help, {}, false, false};
    if (contains(arguments, "--crash"))
        return {Tool::crash, {}, false, false};
    const bool report = contains(arguments, "--report");
    if (contains(arguments, "--list-engines"))
        return {Tool::listEngines, {}, report, true};
    // A tool option with no value after it is passed over, and the next tool is tried.
    if (auto id = valueAfter("--download", arguments))
        return {Tool::download, *id, report, false};
    if (contains(arguments, "--send-test-report"))
        return {Tool::sendTestReport, {}, report, true};
    if (auto path = valueAfter("--stream", arguments))
        return {Tool::stream, *path, report, true};
    if (auto text = valueAfter("--rewrite", arguments))
        return {Tool::rewrite, *text, report, false};
    if (auto path = valueAfter("--transcribe", arguments))
        return {Tool::transcribe, *path, report, false};
    return {Tool::none, {}, report, false};
}

StartupArguments startupArguments(const Arguments& arguments)
{
    StartupArguments out;
    // Skips the program name. A value option consumes the next argument, and when it is last the
    // loop simply ends.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (takesValue(argument)) {
            ++i;
        } else if (isFlag(argument)) {
            out.reportsOn = out.reportsOn || argument == "--report";
        } else if (argument == "--version") {
            out.version = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            if (!out.unknownOption)
                out.unknownOption = argument;
        } else {
            out.rest.push_back(argument);
        }
    }
    return out;
}

std::string usageText()
{
    return "usage: orvane [orvane:<link> | <audio file>]   start in the tray, or hand the link or file to it\n"
           "       orvane --version                        print the version\n"
           "       orvane --help                           the developer tools";
}

std::string helpText()
{
    // Built at call time because the --runs line includes maxRuns.
    return "Developer tools: one run of one tool, then the application ends.\n"
           "  --list-engines                 speech engines and their readiness\n"
           "  --download <engine id>         download an engine's model\n"
           "  --transcribe <audio file>      recognise a file as a dictation would\n"
           "      --engine <id>              the engine to ask (default: the active one)\n"
           "      --mode <name>              a mode's settings, and its text steps last\n"
           "      --no-terms                 no dictionary terms for the engine\n"
           "      --no-vad                   no voice detection\n"
           "      --live                     replay the file through decoding while recording\n"
           "      --realtime                 with --live: at the recording's own speed\n"
           "      --progress                 with --live: print the decoding progress\n"
           "      --as-dictation             through the dictation's own recognition step\n"
           "  --stream <audio file>          feed a file to the streaming engine\n"
           "  --rewrite <text>               rewrite a text with a mode's language model\n"
           "      --mode <name>              the mode (required)\n"
           "      --instruction-file <path>  the mode's instruction from a file, for this run\n"
           "      --runs <count>             how many requests (default 1, at most "
        + std::to_string(maxRuns)
        + ")\n"
          "  --send-test-report             send one test error report\n"
          "  --report                       send error reports during this tool run\n"
          "  --crash                        test crash reporting\n"
          "  --help, -h                     this list\n"
          "Only the first tool named runs. Settings are read, never saved, during a tool run.";
}

RunCount runCount(const std::optional<std::string>& value)
{
    // No value, or an empty one, gives the default RunCount.
    if (!value || value->empty())
        return {};
    std::string_view text = *value;
    bool negative = false;
    // One sign is allowed. "-0" is not below zero, so it gives 0 runs with no note.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    // Leading zeros are dropped before the length check, so "0005" is 5 and "0000000" is 0.
    const auto firstDigit = text.find_first_not_of('0');
    const std::string_view digits = firstDigit == std::string_view::npos ? "0" : text.substr(firstDigit);
    // More than six significant digits counts as too large without converting, which keeps stol
    // from overflowing.
    const bool huge = digits.size() > 6;
    const long magnitude = huge ? 0 : std::stol(std::string(digits));
    if (negative && (huge || magnitude > 0))
        return {0, "⚠️ --runs " + *value + " is below 0: no request is sent"};
    // Anything above maxRuns, including a huge value, is clamped to maxRuns with a note.
    if (huge || magnitude > maxRuns)
        return {maxRuns,
            "⚠️ --runs " + *value + " is more than " + std::to_string(maxRuns) + ": " + std::to_string(maxRuns)
                + " runs"};
    return {static_cast<int>(magnitude), {}};
}

int maxTokens(std::string_view text)
{
    // Characters are counted as userCharacters splits them, not as bytes. 100 characters give 200,
    // raised to 256; 3000 give 6000, lowered to 4096.
    const auto doubled = 2 * userCharacters(text).size();
    return static_cast<int>(std::clamp<std::size_t>(doubled, 256, 4096));
}

} // namespace orvane::CLITools
