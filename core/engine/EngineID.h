#pragma once

// Identifiers of speech engines and language-model providers as they are
// stored in settings, modes and history records.

#include <string_view>

namespace orvane {

namespace EngineID {
inline constexpr std::string_view whisperTurboCompact = "local.whisper.large-v3-turbo-632mb";
inline constexpr std::string_view parakeetV3 = "local.parakeet.v3";
inline constexpr std::string_view appleSpeech = "apple.speech";
inline constexpr std::string_view whisperTurbo = "local.whisper.large-v3-turbo";
inline constexpr std::string_view whisperSmall = "local.whisper.small";
inline constexpr std::string_view openAI = "cloud.openai";
inline constexpr std::string_view groq = "cloud.groq";
inline constexpr std::string_view deepgram = "cloud.deepgram";
inline constexpr std::string_view elevenLabs = "cloud.elevenlabs";
// Not an engine: the engine id of a history record made from selected text.
inline constexpr std::string_view selectedText = "text";
} // namespace EngineID

namespace LLMProviderID {
inline constexpr std::string_view anthropic = "anthropic";
inline constexpr std::string_view openAI = "openai";
inline constexpr std::string_view groq = "groq";
inline constexpr std::string_view ollama = "ollama";
inline constexpr std::string_view lmStudio = "lmstudio";
inline constexpr std::string_view appleFoundation = "apple.foundation";
} // namespace LLMProviderID

} // namespace orvane
