/*
 * A fake capture whose engines all share one `State` with the factory, so a test drives the
 * running engine through the factory. `deliver` calls its tap, and `changeDevice` stops it and
 * calls its configuration-change handler. `running` holds the serial of the engine that started
 * last, so a second start takes over from the first. Engines own the state jointly with the
 * factory, so it outlives whichever is destroyed first.
 */
#include "platform/fake/FakeAudioCapture.h"

#include <utility>

namespace orvane::fake {

struct FakeAudioCapture::State {
    // Recursive, so a tap called under the lock by `deliver` may call back into its engine or the
    // factory on the same thread, for example to stop it.
    mutable std::recursive_mutex mutex;
    AudioFormat format{16000, 1};
    int deviceStatus = 0;
    std::optional<OrvaneError> startError;
    // Engine serials come from ++made, so the first is 1 and 0 can mean that no engine is running.
    int made = 0;
    int started = 0;
    std::vector<std::string> selected;
    // The running engine.
    int running = 0;
    CaptureEngine::Tap tap;
    CaptureEngine::ConfigurationChange onChange;
};

namespace {

class FakeEngine final : public CaptureEngine {
public:
    FakeEngine(std::shared_ptr<FakeAudioCapture::State> state, int serial)
        : state_(std::move(state))
        , serial_(serial)
    {
    }
    ~FakeEngine() override { stop(); }

    int setDevice(const std::string& uid) override
    {
        std::lock_guard lock(state_->mutex);
        state_->selected.push_back(uid);
        return state_->deviceStatus;
    }
    AudioFormat inputFormat() override
    {
        std::lock_guard lock(state_->mutex);
        return state_->format;
    }
    void start(std::size_t, Tap tap, ConfigurationChange onChange) override
    {
        std::lock_guard lock(state_->mutex);
        // The stored error stays, so every later start throws it too until
        // `failStart(std::nullopt)`.
        if (state_->startError)
            throw *state_->startError;
        state_->running = serial_;
        state_->tap = std::move(tap);
        state_->onChange = std::move(onChange);
        ++state_->started;
    }
    void stop() override
    {
        std::lock_guard lock(state_->mutex);
        // Keeps a stopped or replaced engine, including through its destructor, from clearing the
        // tap of the engine now running.
        if (state_->running != serial_)
            return;
        state_->running = 0;
        state_->tap = nullptr;
        state_->onChange = nullptr;
    }
    bool isRunning() const override
    {
        std::lock_guard lock(state_->mutex);
        return state_->running == serial_;
    }

private:
    std::shared_ptr<FakeAudioCapture::State> state_;
    int serial_;
};

} // namespace

FakeAudioCapture::FakeAudioCapture()
    : state_(std::make_shared<State>())
{
}

FakeAudioCapture::~FakeAudioCapture() = default;

std::unique_ptr<CaptureEngine> FakeAudioCapture::makeEngine()
{
    std::lock_guard lock(state_->mutex);
    return std::make_unique<FakeEngine>(state_, ++state_->made);
}

void FakeAudioCapture::setFormat(AudioFormat format)
{
    std::lock_guard lock(state_->mutex);
    state_->format = format;
}

void FakeAudioCapture::setDeviceStatus(int status)
{
    std::lock_guard lock(state_->mutex);
    state_->deviceStatus = status;
}

void FakeAudioCapture::failStart(std::optional<OrvaneError> error)
{
    std::lock_guard lock(state_->mutex);
    state_->startError = std::move(error);
}

bool FakeAudioCapture::deliver(std::span<const float> samples, std::optional<double> hostTime)
{
    // The tap runs under the lock, so that an engine that stopped never
    // sees another buffer, as with a real engine.
    std::lock_guard lock(state_->mutex);
    if (!state_->running)
        return false;
    // Frames are interleaved samples per channel, so 960 stereo samples make 480 frames. A format
    // with 0 channels counts as 1.
    const std::size_t channels = state_->format.channels ? state_->format.channels : 1;
    state_->tap(CaptureBuffer{samples, samples.size() / channels, hostTime});
    return true;
}

bool FakeAudioCapture::changeDevice()
{
    CaptureEngine::ConfigurationChange onChange;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->running)
            return false;
        state_->running = 0;
        state_->tap = nullptr;
        onChange = std::move(state_->onChange);
    }
    // The handler runs after the lock is released. It was moved out of the state, so it is called
    // only once.
    if (onChange)
        onChange();
    return true;
}

bool FakeAudioCapture::isRunning() const
{
    std::lock_guard lock(state_->mutex);
    return state_->running != 0;
}

int FakeAudioCapture::enginesMade() const
{
    std::lock_guard lock(state_->mutex);
    return state_->made;
}

int FakeAudioCapture::enginesStarted() const
{
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::vector<std::string> FakeAudioCapture::selectedDevices() const
{
    std::lock_guard lock(state_->mutex);
    return state_->selected;
}

} // namespace orvane::fake
