/*
 * Builds dictation services in which nothing is captured or played. The recorder throws
 * engineUnavailable on start and resume and otherwise reports no samples, the effects do nothing,
 * focus reads give an empty FocusContext, and sounds are not played.
 */
#include "app/launch/UnwiredDictation.h"

#include "core/common/OrvaneError.h"

namespace orvane {

namespace {

class UnwiredRecorder final : public DictationRecorder {
public:
    void setOnLevel(LevelHandler) override { }
    void setOnSamples(SamplesHandler) override { }
    void setOnDeviceChange(DeviceChangeHandler) override { }
    std::size_t sampleCount() const override { return 0; }
    std::vector<float> currentSamples() const override { return {}; }
    PeakAndSilence peakAndSilence() const override { return {}; }
    // Starting throws engineUnavailable, so no dictation begins; stop, cancel and pause return
    // empty values or do nothing.
    void start(const std::optional<std::string>&, const std::filesystem::path&, double) override
    {
        throw OrvaneError::engineUnavailable("микрофон ещё не подключён к приложению");
    }
    AudioClip stop() override { return {}; }
    void cancel() override { }
    void pause() override { }
    void resume() override { throw OrvaneError::engineUnavailable("микрофон ещё не подключён к приложению"); }
};

class NoEffects final : public AudioEffects {
public:
    void boostInput(const std::optional<std::string>&, float) override { }
    void quietPlayback(PlaybackAction) override { }
    void restoreAll() override { }
};

} // namespace

DictationDeps unwiredDictationDeps()
{
    DictationDeps deps;
    deps.recorder = std::make_shared<UnwiredRecorder>();
    deps.effects = std::make_shared<NoEffects>();
    deps.focus = [] { return FocusContext{}; };
    deps.focusNow = [] { return FocusContext{}; };
    deps.playSound = [](std::string_view, float) {};
    return deps;
}

} // namespace orvane
