/*
 * Plays one mono float clip at a time, each through a stream of its own on the shared connection.
 * The player's worker calls replace, which under the connection's lock stops the playback named in
 * the shared slot and starts a new Playback. From then on the server's write requests pull the
 * samples piece by piece, a drain follows the last piece, and the stream's failed or terminated
 * state deletes the Playback. The slot is shared so that a Playback outliving the player can still
 * clear it.
 */
#include "platform/pulse/PulseClipPlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/pulse/PulseConnection.h"

namespace orvane::pulse {

// One clip on its way to the speakers. It owns its stream and frees itself
// on the main loop's thread once the stream has ended.
class PulseClipPlayer::Playback {
public:
    // With the connection's lock held.
    static void start(pa_context* context, std::vector<float> samples, double sampleRate,
        const std::shared_ptr<Playback*>& slot)
    {
        // The rate is clamped into 1…384000 before the cast, so 0 or a negative rate becomes 1 Hz
        // while 48000.0 stays 48000; one channel.
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(std::clamp(sampleRate, 1.0, 384000.0)), 1};
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Orvane: запись");
        pa_stream* stream = pa_stream_new_with_proplist(context, "Orvane: запись", &spec, nullptr, properties);
        pa_proplist_free(properties);
        if (!stream)
            return;
        // Owned by the unique_ptr until the stream is connected, so every early return frees it
        // together with its stream reference.
        auto playback = std::make_unique<Playback>(stream, std::move(samples), slot);
        pa_stream_set_state_callback(stream, onState, playback.get());
        pa_stream_set_write_callback(stream, onWritable, playback.get());
        if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            return; // `playback` unreferences the stream
        *slot = playback.release(); // from here on the stream's end frees it
    }

    Playback(pa_stream* stream, std::vector<float> samples, std::shared_ptr<Playback*> slot)
        : stream_(stream)
        , samples_(std::move(samples))
        , slot_(std::move(slot))
    {
    }
    ~Playback()
    {
        // Clears the slot only if it still names this playback: a playback stopped by replace ends
        // later, after a newer one took the slot, and must not clear that one.
        if (*slot_ == this)
            *slot_ = nullptr;
        // The callbacks carry this pointer, so they are detached before the object goes away.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_unref(stream_);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // With the connection's lock held: ends the playback now.
    void stop()
    {
        // Emptying the slot at once lets replace start the next clip without waiting; the
        // disconnect leads to the terminated state, whose callback deletes this.
        if (*slot_ == this)
            *slot_ = nullptr;
        pa_stream_disconnect(stream_);
    }

private:
    static void onState(pa_stream* stream, void* self)
    {
        const auto state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            std::unique_ptr<Playback> ending(static_cast<Playback*>(self)); // the owner `start` released
    }

    static void onWritable(pa_stream* stream, std::size_t bytes, void* self)
    {
        auto* playback = static_cast<Playback*>(self);
        // Write requests keep coming while the drain runs; once all samples are sent they are
        // ignored, so no second drain is issued.
        if (playback->draining_)
            return;
        const std::size_t left = (playback->samples_.size() - playback->written_) * sizeof(float);
        // Rounds down to whole samples: with 4098 bytes asked and 8000 left, 4096 bytes (1024
        // samples) are written and written_ grows by 1024.
        const std::size_t now = std::min(bytes, left) / sizeof(float) * sizeof(float);
        if (now > 0
            && pa_stream_write(stream, playback->samples_.data() + playback->written_, now, nullptr, 0, PA_SEEK_RELATIVE)
                < 0) {
            // A failed write ends the stream, and its terminated state frees the playback.
            pa_stream_disconnect(stream);
            return;
        }
        playback->written_ += now / sizeof(float);
        if (playback->written_ < playback->samples_.size())
            return;
        // Everything is with the server: end once it has been heard.
        playback->draining_ = true;
        // Without a drain operation nothing would ever disconnect the stream, so it is
        // disconnected at once instead.
        if (pa_operation* drain = pa_stream_drain(stream, onDrained, nullptr))
            pa_operation_unref(drain);
        else
            pa_stream_disconnect(stream);
    }

    static void onDrained(pa_stream* stream, int, void*) { pa_stream_disconnect(stream); }

    pa_stream* stream_;
    std::vector<float> samples_;
    std::size_t written_ = 0;
    bool draining_ = false;
    std::shared_ptr<Playback*> slot_;
};

PulseClipPlayer::PulseClipPlayer(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection))
    , current_(std::make_shared<Playback*>(nullptr))
{
}

PulseClipPlayer::~PulseClipPlayer()
{
    // Whatever plays ends with the player.
    worker_.sync([this] { replace({}, 0); });
}

void PulseClipPlayer::play(std::vector<float> samples, double sampleRate)
{
    worker_.post([this, samples = std::move(samples), sampleRate]() mutable { replace(std::move(samples), sampleRate); });
}

void PulseClipPlayer::stop()
{
    worker_.post([this] { replace({}, 0); });
}

void PulseClipPlayer::replace(std::vector<float> samples, double sampleRate)
{
    PulseConnection::Lock lock(*connection_);
    if (Playback* playing = *current_)
        playing->stop();
    if (samples.empty())
        return;
    if (pa_context* context = connection_->context())
        Playback::start(context, std::move(samples), sampleRate, current_);
}

} // namespace orvane::pulse
