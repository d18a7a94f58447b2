/*
 * Adapts the audio layer's recorder to the dictation controller. The constructor installs one
 * forwarding callback per event on the recorder. Each callback reads the current handler from a
 * shared Handlers block under its mutex, so the setters only swap handlers there and never touch
 * the recorder again. The remaining calls pass straight through.
 */
#include "app/wiring/RecorderAdapter.h"

#include <mutex>

namespace orvane {

// Shared between the adapter and the three forwarding lambdas, each holding its own shared_ptr
// copy, so the block stays alive as long as the recorder keeps a lambda, even after the adapter is
// gone.
struct RecorderAdapter::Handlers {
    std::mutex lock;
    LevelHandler level;
    SamplesHandler samples;
    DeviceChangeHandler deviceChange;

    // A copy taken under the lock, so that a handler replaced meanwhile is
    // never called half-assigned and the call itself runs unlocked.
    template <typename Handler>
    Handler get(Handler Handlers::*member)
    {
        std::lock_guard guard(lock);
        return this->*member;
    }
};

RecorderAdapter::RecorderAdapter(AudioCapturing& recorder)
    : recorder_(recorder)
    , handlers_(std::make_shared<Handlers>())
{
    recorder_.setOnLevel([handlers = handlers_](float level) {
        // An unset or cleared handler tests false, so the event is dropped.
        if (auto handler = handlers->get(&Handlers::level))
            handler(level);
    });
    recorder_.setOnSamples([handlers = handlers_](const std::vector<float>& samples) {
        if (auto handler = handlers->get(&Handlers::samples))
            handler(samples);
    });
    recorder_.setOnDeviceChange([handlers = handlers_](bool survived) {
        if (auto handler = handlers->get(&Handlers::deviceChange))
            handler(survived);
    });
}

RecorderAdapter::~RecorderAdapter()
{
    // Clearing under the lock means any callback that arrives after destruction finds empty
    // handlers and does nothing.
    std::lock_guard guard(handlers_->lock);
    handlers_->level = nullptr;
    handlers_->samples = nullptr;
    handlers_->deviceChange = nullptr;
}

void RecorderAdapter::setOnLevel(LevelHandler handler)
{
    std::lock_guard guard(handlers_->lock);
    handlers_->level = std::move(handler);
}

void RecorderAdapter::setOnSamples(SamplesHandler handler)
{
    std::lock_guard guard(handlers_->lock);
    handlers_->samples = std::move(handler);
}

void RecorderAdapter::setOnDeviceChange(DeviceChangeHandler handler)
{
    std::lock_guard guard(handlers_->lock);
    handlers_->deviceChange = std::move(handler);
}

std::size_t RecorderAdapter::sampleCount() const
{
    return recorder_.sampleCount();
}

std::vector<float> RecorderAdapter::currentSamples() const
{
    return recorder_.currentSamples();
}

DictationRecorder::PeakAndSilence RecorderAdapter::peakAndSilence() const
{
    const auto stats = recorder_.peakAndSilence();
    // Only the peak and trailing silence carry over into the controller's type.
    return {stats.peak, stats.trailingSilence};
}

void RecorderAdapter::start(
    const std::optional<std::string>& deviceUID, const std::filesystem::path& backupFile, double pressedAt)
{
    std::optional<std::filesystem::path> backup;
    if (!backupFile.empty())
        backup = backupFile;
    recorder_.start(deviceUID, backup, pressedAt);
}

AudioClip RecorderAdapter::stop()
{
    return recorder_.stop();
}

void RecorderAdapter::cancel()
{
    recorder_.cancel();
}

void RecorderAdapter::pause()
{
    recorder_.pause();
}

void RecorderAdapter::resume()
{
    recorder_.resume();
}

} // namespace orvane
