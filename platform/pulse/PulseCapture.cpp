/*
 * Records from a PulseAudio source into a caller's tap as float frames. setDevice and inputFormat
 * look sources up by name, to check the choice and to learn its rate, channels and channel map.
 * start then creates a float32 record stream in that shape, connects it and blocks until the
 * stream is ready or fails. onRead hands each fragment to the tap, stamped with a start time
 * estimated from the steady clock. A failed, terminated or moved stream ends the run and reports
 * the change once, and closeStream detaches every callback before releasing the stream.
 */
#include "platform/pulse/PulseCapture.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "core/common/OrvaneError.h"

namespace orvane::pulse {

namespace {

// Sets 20 ms per fragment: at 48000 Hz mono float32 that is 960 frames, or 3840 bytes.
constexpr pa_usec_t fragmentUsec = 20'000;

// Returns seconds on the monotonic clock, used to time-stamp buffers.
double uptimeNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SourceFormat {
    PulseConnection* connection;
    bool done = false;
    bool found = false;
    pa_sample_spec spec{};
    pa_channel_map map{};
    // The info call returns early without signalling; only the closing call signals. A missing
    // source leaves found false.
    static void callback(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* s = static_cast<SourceFormat*>(self);
        if (eol == 0 && info) {
            s->found = true;
            s->spec = info->sample_spec;
            s->map = info->channel_map;
            return;
        }
        s->done = true;
        s->connection->signal();
    }
};

class PulseCaptureEngine final : public CaptureEngine {
public:
    explicit PulseCaptureEngine(std::shared_ptr<PulseConnection> connection)
        : connection_(std::move(connection))
    {
    }
    ~PulseCaptureEngine() override { stop(); }

    int setDevice(const std::string& uid) override
    {
        // An unknown name is rejected with a negative libpulse error code, and the earlier choice
        // is kept.
        if (!lookUp(uid))
            return -PA_ERR_NOENTITY;
        device_ = uid;
        return 0;
    }

    AudioFormat inputFormat() override
    {
        // With no device chosen, the server's default source alias is looked up, and the spec and
        // map are kept for start. On failure a default-constructed format is returned and the
        // previous spec stays.
        auto found = lookUp(device_.value_or("@DEFAULT_SOURCE@"));
        if (!found)
            return {};
        spec_ = found->spec;
        map_ = found->map;
        return {static_cast<double>(spec_.rate), spec_.channels};
    }

    void start(std::size_t, Tap tap, ConfigurationChange onChange) override
    {
        PulseConnection::Lock lock(*connection_);
        pa_context* context = connection_->context();
        if (!context)
            throw OrvaneError::engineUnavailable("Звуковой сервер недоступен");
        if (!spec_.rate) {
            // The format was never asked: record in the server's default.
            spec_ = {PA_SAMPLE_FLOAT32NE, 48000, 1};
            pa_channel_map_init_mono(&map_);
        }
        // The stream always asks for native float32, with the source's rate and channel count, so
        // the tap always receives floats.
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, spec_.rate, spec_.channels};
        // A channel map that libpulse deems invalid is passed as null instead.
        stream_ = pa_stream_new(context, "Orvane", &spec, pa_channel_map_valid(&map_) ? &map_ : nullptr);
        if (!stream_)
            throw OrvaneError::engineUnavailable(pa_strerror(pa_context_errno(context)));
        tap_ = std::move(tap);
        onChange_ = std::move(onChange);
        channels_ = spec.channels;
        rate_ = spec.rate;
        pa_stream_set_state_callback(stream_, onState, this);
        pa_stream_set_read_callback(stream_, onRead, this);
        pa_stream_set_moved_callback(stream_, onMoved, this);

        pa_buffer_attr attributes;
        // -1 leaves these limits to the server. Only fragsize is set, which with
        // PA_STREAM_ADJUST_LATENCY asks for about 20 ms per read.
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(-1);
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentUsec, &spec));
        const char* device = device_ ? device_->c_str() : nullptr;
        Connecting connecting;
        // connecting lives on this stack frame, and connecting_ points to it only while waitFor
        // runs. So onState reports into it during the connect and treats later states as a lost
        // stream.
        if (pa_stream_connect_record(stream_, device, &attributes, PA_STREAM_ADJUST_LATENCY) == 0) {
            connecting_ = &connecting;
            connection_->waitFor(connecting.finished);
            connecting_ = nullptr;
        }
        // Also reached when the connect call itself fails; a missing errno is reported as a
        // time-out.
        if (!connecting.ready) {
            const int error = pa_context_errno(context);
            closeStream();
            throw OrvaneError::engineUnavailable(pa_strerror(error ? error : PA_ERR_TIMEOUT));
        }
        running_ = true;
    }

    void stop() override
    {
        PulseConnection::Lock lock(*connection_);
        closeStream();
    }

    bool isRunning() const override { return running_; }

private:
    std::optional<SourceFormat> lookUp(const std::string& name)
    {
        PulseConnection::Lock lock(*connection_);
        pa_context* context = connection_->context();
        if (!context)
            return std::nullopt;
        SourceFormat format{connection_.get()};
        pa_operation* operation
            = pa_context_get_source_info_by_name(context, name.c_str(), SourceFormat::callback, &format);
        if (!connection_->waitFor(operation) || !format.found)
            return std::nullopt;
        return format;
    }

    // With the lock held.
    void closeStream()
    {
        running_ = false;
        if (!stream_)
            return;
        // Callbacks are cleared before disconnecting, so the disconnect cannot call lost or reach
        // the tap.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        tap_ = nullptr;
        onChange_ = nullptr;
    }

    // On the main loop's thread: the stream is gone or moved under us.
    void lost()
    {
        // exchange makes the change report happen once per run, even if both a failure and a move
        // arrive.
        if (!running_.exchange(false))
            return;
        if (onChange_)
            onChange_();
    }

    static void onState(pa_stream* stream, void* self)
    {
        auto* engine = static_cast<PulseCaptureEngine*>(self);
        const auto state = pa_stream_get_state(stream);
        if (auto* connecting = engine->connecting_) {
            // During connect, the transient states are ignored; the first READY, FAILED or
            // TERMINATED ends the wait.
            if (state == PA_STREAM_CREATING || state == PA_STREAM_UNCONNECTED)
                return;
            connecting->ready = state == PA_STREAM_READY;
            connecting->finished = true;
            engine->connection_->signal();
            return;
        }
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            engine->lost();
    }

    static void onMoved(pa_stream*, void* self) { static_cast<PulseCaptureEngine*>(self)->lost(); }

    static void onRead(pa_stream* stream, std::size_t, void* self)
    {
        auto* engine = static_cast<PulseCaptureEngine*>(self);
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Drains everything readable in one callback; each peek is matched by a drop before the
        // next.
        while (pa_stream_readable_size(stream) > 0) {
            // A peek error or zero bytes ends the drain for this callback.
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            if (data && engine->running_ && engine->tap_) {
                // Example: 3840 bytes of stereo float is 480 frames, 10 ms at 48 kHz, so the
                // buffer's time is now minus 0.01 s, approximating when its first frame was
                // captured.
                const std::size_t frames = bytes / (sizeof(float) * engine->channels_);
                const double duration = static_cast<double>(frames) / engine->rate_;
                CaptureBuffer buffer{std::span(static_cast<const float*>(data), frames * engine->channels_), frames,
                    uptimeNow() - duration};
                engine->tap_(buffer);
            }
            pa_stream_drop(stream); // a hole (no data) is dropped too
        }
    }

    std::shared_ptr<PulseConnection> connection_;
    std::optional<std::string> device_;
    pa_sample_spec spec_{};
    pa_channel_map map_{};
    pa_stream* stream_ = nullptr;
    // These defaults are replaced by start before any read.
    unsigned channels_ = 1;
    double rate_ = 48000;
    struct Connecting {
        bool finished = false;
        bool ready = false;
    };
    Connecting* connecting_ = nullptr;
    // Atomic because the loop's callbacks clear it while the owning thread may read it through
    // isRunning.
    std::atomic<bool> running_{false};
    Tap tap_;
    ConfigurationChange onChange_;
};

} // namespace

PulseCapture::PulseCapture(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection))
{
}

// Each engine shares the connection but owns its own stream and state.
std::unique_ptr<CaptureEngine> PulseCapture::makeEngine()
{
    return std::make_unique<PulseCaptureEngine>(connection_);
}

} // namespace orvane::pulse
