#pragma once

// sherpa-onnx's C library, opened when a detector or a recognizer is first
// made: it and the ONNX runtime beside it take some 4 MB of resident memory
// from the moment they are loaded, and a process that dictates with a cloud
// service, or not at all, never needs them. The functions are those declared
// in SherpaOnnxApi.h, looked up by name. Only engines/sherpa includes this.

#include "engines/sherpa/SherpaOnnxApi.h"

namespace orvane::sherpa {

#define ORVANE_SHERPA_ONNX_FUNCTIONS(F)                                                                      \
    F(GetVersionStr)                                                                                         \
    F(GetGitSha1)                                                                                            \
    F(CreateVoiceActivityDetector)                                                                           \
    F(DestroyVoiceActivityDetector)                                                                          \
    F(VoiceActivityDetectorAcceptWaveform)                                                                   \
    F(VoiceActivityDetectorEmpty)                                                                            \
    F(VoiceActivityDetectorFront)                                                                            \
    F(DestroySpeechSegment)                                                                                  \
    F(VoiceActivityDetectorPop)                                                                              \
    F(VoiceActivityDetectorReset)                                                                            \
    F(VoiceActivityDetectorFlush)                                                                            \
    F(CreateOfflineRecognizer)                                                                               \
    F(DestroyOfflineRecognizer)                                                                              \
    F(CreateOfflineStream)                                                                                   \
    F(AcceptWaveformOffline)                                                                                 \
    F(DecodeOfflineStream)                                                                                   \
    F(GetOfflineStreamResultAsJson)                                                                          \
    F(DestroyOfflineStreamResultJson)                                                                        \
    F(DestroyOfflineStream)

// `SherpaOnnxCreateOfflineStream` is called as `sherpaOnnx().CreateOfflineStream`.
struct SherpaOnnxFunctions {
#define ORVANE_SHERPA_ONNX_FIELD(name) decltype(&SherpaOnnx##name) name = nullptr;
    ORVANE_SHERPA_ONNX_FUNCTIONS(ORVANE_SHERPA_ONNX_FIELD)
#undef ORVANE_SHERPA_ONNX_FIELD
};

// The library's functions, opening it on the first call. Throws
// `OrvaneError::engineUnavailable` when it cannot be opened or lacks one of them.
const SherpaOnnxFunctions& sherpaOnnx();

} // namespace orvane::sherpa
