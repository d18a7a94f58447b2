#pragma once

// The microphone recorder of the audio layer as the dictation controller
// uses it. The handlers may be set and replaced at any time: the recorder
// sees one forwarding handler each, installed once.

#include <memory>

#include "app/dictation/DictationRecorder.h"
#include "platform/AudioCapturing.h"

namespace orvane {

class RecorderAdapter final : public DictationRecorder {
public:
    // `recorder` outlives the adapter.
    explicit RecorderAdapter(AudioCapturing& recorder);
    ~RecorderAdapter() override;

    RecorderAdapter(const RecorderAdapter&) = delete;
    RecorderAdapter& operator=(const RecorderAdapter&) = delete;

    void setOnLevel(LevelHandler handler) override;
    void setOnSamples(SamplesHandler handler) override;
    void setOnDeviceChange(DeviceChangeHandler handler) override;

    std::size_t sampleCount() const override;
    std::vector<float> currentSamples() const override;
    PeakAndSilence peakAndSilence() const override;

    // An empty backup path records without a backup file.
    void start(const std::optional<std::string>& deviceUID, const std::filesystem::path& backupFile,
        double pressedAt) override;
    AudioClip stop() override;
    void cancel() override;
    void pause() override;
    void resume() override;

    struct Handlers;

private:
    AudioCapturing& recorder_;
    std::shared_ptr<Handlers> handlers_;
};

} // namespace orvane
