#pragma once

// What the dictation controller needs of the application's root model: the
// current settings, the hotkey gesture machine, the microphone permission, the
// live recognisers of the model manager, the recordings folder, the input
// device, the window opener, the history store with the list of recent
// records, the engine catalog and the user dictionary.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/history/HistoryStore.h"
#include "core/services/EngineInfo.h"
#include "core/settings/AppSettings.h"
#include "core/text/LearnedWord.h"
#include "core/text/LiveChunkedTranscription.h"
#include "core/text/StreamingTranscription.h"

namespace orvane {

enum class MicrophonePermission { granted, denied, notDetermined };

// How many of the newest records the host keeps as its recent list: what the
// status menu shows and what "paste last" and a retry read.
inline constexpr std::size_t recentRecordCount = 10;

class DictationHost {
public:
    virtual ~DictationHost() = default;

    // A fresh copy of the current settings, read anew at every use.
    virtual AppSettings settings() const = 0;

    // Clears the hotkey gesture's recording flag, press time and triggers.
    virtual void resetGesture() = 0;
    // Marks the gesture as recording with no press pending, so that the next
    // press of the hotkey stops the recording.
    virtual void setGestureRecordingWithoutPress() = 0;

    virtual void refreshPermissions() = 0;
    virtual MicrophonePermission microphonePermission() = 0;
    // Asks for the permission, or opens the desktop's settings for it.
    virtual void requestMicrophonePermission() = 0;

    // A ready engine that streams, or none.
    virtual std::shared_ptr<StreamingTranscriptionEngine> streamingEngine(const AppSettings& settings) = 0;
    // A started decode-while-recording session, or none.
    virtual std::unique_ptr<LiveChunkedTranscription> liveTranscription(const AppSettings& settings) = 0;

    // The "Sessions" folder of the history store.
    virtual std::filesystem::path historyAudioDirectory() const = 0;
    // The input device chosen by the microphone priority; none: system default.
    virtual std::optional<std::string> effectiveInputUID() = 0;
    // Opens an application window by identifier; nothing without a handler.
    virtual void openWindow(const std::string& identifier) = 0;
    // Brings the application to the front.
    virtual void activateApplication() = 0;
    // Told each time a dictation ends (a held-back update may show now).
    virtual void appBecameIdle() = 0;

    // The history store. Its calls may wait on the disk: the controller makes
    // them in order on a queue of its own (see HistoryQueue).
    virtual HistoryStore& history() = 0;
    // The recent records the status menu shows, newest first: the host's own
    // list (the newest recentRecordCount records), valid until it is replaced.
    virtual const std::vector<HistoryRecord>& recentRecords() const = 0;
    // Replaces them (after a save or an insertion mark); main thread.
    virtual void setRecentRecords(std::vector<HistoryRecord> records) = 0;
    // The catalog row of an engine (display name, kind), none for an unknown id.
    virtual const EngineInfo* engineInfo(const std::string& engineID) const = 0;
    // Adds the words to the user dictionary and writes the settings back.
    virtual void learn(const std::vector<LearnedWord>& words) = 0;
};

} // namespace orvane
