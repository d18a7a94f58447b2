#pragma once

// The file transcription test ("--transcribe"): one recording through the
// recognition and the text steps of a dictation, without microphone, hotkey or
// window. The engine test asks one engine itself (optionally replaying the
// file through decoding while recording); the dictation test
// ("--as-dictation") runs the dictation's own recognition step.

#include <filesystem>
#include <optional>
#include <string>

#include "app/tools/ToolArguments.h"
#include "app/tools/ToolContext.h"

namespace orvane::CLITools {

struct TranscribeRequest {
    std::filesystem::path file;
    Arguments arguments;
    // The "--mode" value, also when no mode has that name.
    std::optional<std::string> modeName;
    std::optional<Mode> mode;
    // The current settings, or those of the mode found.
    AppSettings settings;
    // "--engine", else the settings' active engine.
    std::string engineID;
};

TranscribeRequest prepareTranscription(
    const std::string& path, const Arguments& arguments, const AppSettings& settings);

// The engine test, or the dictation test when "--as-dictation" is among the arguments.
void transcribeFile(ToolContext& context, const TranscribeRequest& request);

void runEngineTest(ToolContext& context, const TranscribeRequest& request);
void runDictationTest(ToolContext& context, const TranscribeRequest& request);

// "%.1f" of a number of seconds.
std::string oneDecimal(double seconds);
// The last `count` characters of a text (the whole text when shorter).
std::string lastCharacters(std::string_view text, std::size_t count);

} // namespace orvane::CLITools
