#include "platform/pulse/PulseSoundPlayer.h"

#include <memory>
#include <vector>

#include "platform/audio/SoundCues.h"
#include "platform/pulse/PulseConnection.h"

namespace orvane::pulse {

namespace {

constexpr auto staleAfter = std::chrono::milliseconds(300);
// Asking for low latency keeps a sink that idles with long buffers from
// holding a cue back.
constexpr pa_usec_t latencyUsec = 40'000;
// A stream that joins a running sink loses the first few milliseconds of what
// it plays (measured on a null sink: about a quarter of the latency asked
// for, 10 ms at 40 ms); the cue comes after this much silence so that none of
// it is lost.
constexpr int leadInFrames = SoundCues::sampleRate * 30 / 1000;

// One cue on its way to the speakers. It owns its stream and frees itself
// (on the main loop's thread, or on the thread that drops the context) once
// the stream has ended, whether it played to the end or the server went away.
class CuePlayback {
public:
    // With the connection's lock held.
    static void start(pa_context* context, const std::string& name, const std::vector<std::int16_t>& samples)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, SoundCues::sampleRate, 1};
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        pa_proplist_sets(properties, PA_PROP_EVENT_ID, name.c_str());
        pa_stream* stream = pa_stream_new_with_proplist(context, name.c_str(), &spec, nullptr, properties);
        pa_proplist_free(properties);
        if (!stream)
            return;
        std::vector<std::int16_t> data(leadInFrames, 0);
        data.insert(data.end(), samples.begin(), samples.end());
        auto cue = std::make_unique<CuePlayback>(stream, std::move(data));
        pa_stream_set_state_callback(stream, onState, cue.get());

        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(latencyUsec, &spec));
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
            return;    // `cue` unreferences the stream
        cue.release(); // from here on the stream's end frees it
    }

    // Takes over the reference to `stream`.
    CuePlayback(pa_stream* stream, std::vector<std::int16_t> samples)
        : stream_(stream)
        , samples_(std::move(samples))
    {
    }
    ~CuePlayback()
    {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
    }
    CuePlayback(const CuePlayback&) = delete;
    CuePlayback& operator=(const CuePlayback&) = delete;

private:
    static void onState(pa_stream* stream, void* self)
    {
        auto* cue = static_cast<CuePlayback*>(self);
        const auto state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            std::unique_ptr<CuePlayback> ending(cue); // the owner `start` released
            return;
        }
        if (state != PA_STREAM_READY)
            return;
        // The whole cue at once (a few tens of kilobytes) is more than the
        // latency asked for: the server keeps it and starts playing at once;
        // draining reports when the last sample was played.
        const auto bytes = cue->samples_.size() * sizeof(std::int16_t);
        pa_operation* drain = nullptr;
        if (pa_stream_write(stream, cue->samples_.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            drain = pa_stream_drain(stream, onDrained, nullptr);
        if (drain)
            pa_operation_unref(drain);
        else
            pa_stream_disconnect(stream);
    }

    static void onDrained(pa_stream* stream, int, void*) { pa_stream_disconnect(stream); }

    pa_stream* stream_;
    std::vector<std::int16_t> samples_;
};

} // namespace

PulseSoundPlayer::PulseSoundPlayer(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection))
    , worker_([this](std::stop_token stop) { run(stop); })
{
}

PulseSoundPlayer::~PulseSoundPlayer() = default;

void PulseSoundPlayer::play(std::string_view name, float volume)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::string(name), volume, std::chrono::steady_clock::now()});
    }
    wake_.notify_one();
}

void PulseSoundPlayer::run(std::stop_token stop)
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (stop.stop_requested())
                return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        if (std::chrono::steady_clock::now() - request.asked > staleAfter)
            continue; // a cue long after its moment says nothing
        auto samples = SoundCues::render(request.name, request.volume);
        if (samples.empty())
            continue;
        PulseConnection::Lock lock(*connection_);
        if (pa_context* context = connection_->context())
            CuePlayback::start(context, request.name, samples);
    }
}

} // namespace orvane::pulse
