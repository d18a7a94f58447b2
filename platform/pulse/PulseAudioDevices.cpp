/*
 * Maps the AudioDevices interface onto a shared PulseConnection. Each request takes the
 * connection's lock, starts a libpulse introspection or set operation, and blocks in waitFor until
 * the callback signals. The callbacks copy libpulse's info structs into SourceData and SinkData,
 * which the public methods then filter and convert. Volume crosses the boundary as a float
 * relative to PA_VOLUME_NORM. Lookups by id query the server each time rather than keeping a
 * cache, and change notifications are delegated to the connection.
 */
#include "platform/pulse/PulseAudioDevices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::pulse {

namespace {

struct SourceData {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::string description;
    std::string bus;
    std::string formFactor;
    bool monitor = false;
    unsigned channels = 0;
    pa_cvolume volume{};
};

struct SinkData {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;
    pa_cvolume volume{};
    bool muted = false;
};

// libpulse returns null for a missing key. Both a null list and a missing key become an empty
// string.
std::string property(const pa_proplist* list, const char* key)
{
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? value : "";
}

// Copies the fields out of libpulse's struct into owned strings and values.
SourceData sourceData(const pa_source_info& info)
{
    SourceData d;
    d.index = info.index;
    d.name = info.name ? info.name : "";
    d.description = info.description ? info.description : "";
    d.bus = property(info.proplist, PA_PROP_DEVICE_BUS);
    d.formFactor = property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR);
    // A source that monitors a sink carries that sink's index here; ordinary inputs carry
    // PA_INVALID_INDEX.
    d.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
    d.channels = info.sample_spec.channels;
    d.volume = info.volume;
    return d;
}

SinkData sinkData(const pa_sink_info& info)
{
    return {info.index, info.name ? info.name : "", info.volume, info.mute != 0};
}

// One list or lookup request: collects the answers until the end of the list.
template <typename Info, typename Data>
struct Listing {
    PulseConnection* connection;
    Data (*convert)(const Info&);
    std::vector<Data> items{};
    bool failed = false;

    // Each item arrives with eol 0; the final call has eol positive at the end of the list or
    // negative on error. Only that final call signals, so waitFor returns after the whole list.
    static void callback(pa_context*, const Info* info, int eol, void* self)
    {
        auto* listing = static_cast<Listing*>(self);
        if (eol < 0)
            listing->failed = true;
        else if (eol == 0 && info)
            listing->items.push_back(listing->convert(*info));
        if (eol != 0)
            listing->connection->signal();
    }
};

using Sources = Listing<pa_source_info, SourceData>;
using Sinks = Listing<pa_sink_info, SinkData>;

// Completion of a set operation: the nonzero/zero flag becomes ok, and every call signals the
// waiting request.
struct Success {
    PulseConnection* connection;
    bool ok = false;
    static void callback(pa_context*, int success, void* self)
    {
        auto* s = static_cast<Success*>(self);
        s->ok = success != 0;
        s->connection->signal();
    }
};

struct ServerDefaults {
    PulseConnection* connection;
    std::string source{};
    std::string sink{};
    // With a null info the defaults stay empty, which callers treat as having no default.
    static void callback(pa_context*, const pa_server_info* info, void* self)
    {
        auto* s = static_cast<ServerDefaults*>(self);
        if (info) {
            s->source = info->default_source_name ? info->default_source_name : "";
            s->sink = info->default_sink_name ? info->default_sink_name : "";
        }
        s->connection->signal();
    }
};

// listing lives on this stack frame and the callback writes into it, so waitFor must return before
// the function does. A null context means there is no server to ask.
std::optional<std::vector<SourceData>> listSources(PulseConnection& c)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return std::nullopt;
    Sources listing{&c, sourceData};
    // Fails when the request cannot be started or waited for, or when an error is reported partway
    // through the list. A partial list is never returned.
    if (!c.waitFor(pa_context_get_source_info_list(context, Sources::callback, &listing)) || listing.failed)
        return std::nullopt;
    return std::move(listing.items);
}

std::optional<std::vector<SinkData>> listSinks(PulseConnection& c)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return std::nullopt;
    Sinks listing{&c, sinkData};
    if (!c.waitFor(pa_context_get_sink_info_list(context, Sinks::callback, &listing)) || listing.failed)
        return std::nullopt;
    return std::move(listing.items);
}

std::optional<ServerDefaults> serverDefaults(PulseConnection& c)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return std::nullopt;
    ServerDefaults defaults{&c};
    if (!c.waitFor(pa_context_get_server_info(context, ServerDefaults::callback, &defaults)))
        return std::nullopt;
    return defaults;
}

std::optional<SourceData> source(PulseConnection& c, std::uint32_t id)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return std::nullopt;
    Sources listing{&c, sourceData};
    // A lookup by index reuses the same Listing as the full list. An empty result means the id is
    // not a current source.
    if (!c.waitFor(pa_context_get_source_info_by_index(context, id, Sources::callback, &listing)) || listing.failed
        || listing.items.empty())
        return std::nullopt;
    return listing.items.front();
}

std::optional<SinkData> sink(PulseConnection& c, std::uint32_t id)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return std::nullopt;
    Sinks listing{&c, sinkData};
    if (!c.waitFor(pa_context_get_sink_info_by_index(context, id, Sinks::callback, &listing)) || listing.failed
        || listing.items.empty())
        return std::nullopt;
    return listing.items.front();
}

// Runs one set operation. start receives the context and the Success to pass as userdata, and
// returns the libpulse operation. The result is true only if the wait completes and the server
// reports success.
template <typename Start>
bool write(PulseConnection& c, Start start)
{
    PulseConnection::Lock lock(c);
    pa_context* context = c.context();
    if (!context)
        return false;
    Success success{&c};
    return c.waitFor(start(context, &success)) && success.ok;
}

float toUnit(const pa_cvolume& volume)
{
    // Uses the loudest channel. With PA_VOLUME_NORM at 65536, channels at 32768 and 65536 read as
    // 1.0; a boost above norm reads above 1.
    return static_cast<float>(pa_cvolume_max(&volume)) / static_cast<float>(PA_VOLUME_NORM);
}

pa_volume_t toVolume(float value)
{
    // Clamps to 0..1 first, so no boost above norm can be set; 0.5 becomes 32768.
    return static_cast<pa_volume_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * PA_VOLUME_NORM));
}

} // namespace

PulseAudioDevices::PulseAudioDevices(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection))
{
}

std::vector<AudioInputDevice> PulseAudioDevices::inputDevices()
{
    std::vector<AudioInputDevice> devices;
    auto sources = listSources(*connection_);
    if (!sources)
        return devices;
    for (auto& s : *sources) {
        // Monitors of outputs and sources reporting no channels are not offered as microphones.
        if (s.monitor || s.channels == 0)
            continue;
        AudioInputDevice d;
        d.id = s.index;
        // As fallbacks, an unnamed source gets its index as its UID, and one without a description
        // gets a numbered label.
        d.uid = s.name.empty() ? std::to_string(s.index) : s.name;
        d.name = s.description.empty() ? "Устройство " + std::to_string(s.index) : s.description;
        d.isBluetooth = s.bus == "bluetooth";
        d.isBuiltIn = s.formFactor == "internal";
        devices.push_back(std::move(d));
    }
    return devices;
}

std::optional<std::uint32_t> PulseAudioDevices::defaultInput()
{
    // The server reports the default by name, so it is resolved to an index by listing sources.
    // The result is nullopt if no listed source has that name; the monitor filter of inputDevices
    // is not applied here.
    auto defaults = serverDefaults(*connection_);
    if (!defaults || defaults->source.empty())
        return std::nullopt;
    auto sources = listSources(*connection_);
    if (!sources)
        return std::nullopt;
    for (auto& s : *sources)
        if (s.name == defaults->source)
            return s.index;
    return std::nullopt;
}

std::optional<AudioOutputDevice> PulseAudioDevices::defaultOutput()
{
    auto defaults = serverDefaults(*connection_);
    if (!defaults || defaults->sink.empty())
        return std::nullopt;
    auto sinks = listSinks(*connection_);
    if (!sinks)
        return std::nullopt;
    for (auto& s : *sinks)
        if (s.name == defaults->sink)
            return AudioOutputDevice{s.index, s.name.empty() ? std::to_string(s.index) : s.name};
    return std::nullopt;
}

std::optional<std::uint32_t> PulseAudioDevices::outputDeviceID(const std::string& uid)
{
    auto sinks = listSinks(*connection_);
    if (!sinks)
        return std::nullopt;
    for (auto& s : *sinks)
        if (s.name == uid || (s.name.empty() && std::to_string(s.index) == uid))
            return s.index;
    return std::nullopt;
}

bool PulseAudioDevices::hasInputVolume(std::uint32_t id)
{
    auto s = source(*connection_, id);
    // Monitor sources report no settable input volume even when they have channels.
    return s && !s->monitor && s->volume.channels > 0;
}

std::optional<float> PulseAudioDevices::inputVolume(std::uint32_t id)
{
    auto s = source(*connection_, id);
    if (!s || s->volume.channels == 0)
        return std::nullopt;
    return toUnit(s->volume);
}

bool PulseAudioDevices::setInputVolume(std::uint32_t id, float value)
{
    auto s = source(*connection_, id);
    if (!s || s->volume.channels == 0)
        return false;
    // Every channel gets the same value, so any balance between input channels is reset; 0.75
    // becomes 49152 on each.
    pa_cvolume volume;
    pa_cvolume_set(&volume, s->volume.channels, toVolume(value));
    return write(*connection_, [&](pa_context* context, Success* success) {
        return pa_context_set_source_volume_by_index(context, id, &volume, Success::callback, success);
    });
}

std::optional<float> PulseAudioDevices::outputVolume(std::uint32_t id)
{
    auto s = sink(*connection_, id);
    if (!s || s->volume.channels == 0)
        return std::nullopt;
    return toUnit(s->volume);
}

bool PulseAudioDevices::setOutputVolume(std::uint32_t id, float value)
{
    auto s = sink(*connection_, id);
    if (!s || s->volume.channels == 0)
        return false;
    pa_cvolume volume = s->volume;
    // The loudest channel becomes the target: channels at 65536 and 32768 set to 0.5 become 32768
    // and 16384.
    pa_cvolume_scale(&volume, toVolume(value)); // keeps the balance between the channels
    return write(*connection_, [&](pa_context* context, Success* success) {
        return pa_context_set_sink_volume_by_index(context, id, &volume, Success::callback, success);
    });
}

std::optional<bool> PulseAudioDevices::outputMuted(std::uint32_t id)
{
    auto s = sink(*connection_, id);
    if (!s)
        return std::nullopt;
    // nullopt tells an unknown sink apart from an unmuted one.
    return s->muted;
}

bool PulseAudioDevices::setOutputMuted(std::uint32_t id, bool muted)
{
    // Unlike the volume setters, no lookup comes first; an unknown id is left to the server to
    // reject.
    return write(*connection_, [&](pa_context* context, Success* success) {
        return pa_context_set_sink_mute_by_index(context, id, muted ? 1 : 0, Success::callback, success);
    });
}

void PulseAudioDevices::observeChanges(std::function<void()> handler)
{
    connection_->observeChanges(std::move(handler));
}

} // namespace orvane::pulse
