#pragma once

// The C interface of liborvane-audio-decoder.so: an audio file's sound track
// decoded with FFmpeg's libraries into interleaved float frames at the file's
// own rate and channels. It is a library of its own, opened when the first
// file is read (AudioFileLoading): FFmpeg's libraries and the codec
// libraries they bring take some 12 MB of resident memory from the moment
// they are loaded, and most sessions never read a file.
//
// The file is outside input: only the one regular file named is read, only by
// the demuxers of the audio and video formats the application offers, and no
// container may make the reader open anything else (playlists, concatenation
// scripts, references to other files are refused as "not audio").
//
// Every function returns 0 on success, a negative FFmpeg error code (what
// the file or the reader said), or one of the positive codes below.

#include <cstddef>

extern "C" {

struct OrvaneAudioTrack;

// The track's form, once opened.
struct OrvaneAudioTrackInfo {
    int rate;
    int channels;
    // Seconds, when the container knows them; 0 or less: unknown.
    double duration;
};

// Asked before every read of the file, while it is opened and while it is
// decoded: nonzero ends the work, and the call returns orvaneAudioTrackStopped.
// `requested` may be null (never stopped); `context` must outlive the track.
struct OrvaneAudioTrackStop {
    int (*requested)(void* context);
    void* context;
};

// The file ended: every frame has been handed out.
inline constexpr int orvaneAudioTrackEnd = 1;
// The audio is in a form that cannot be converted (no rate, no channels, a
// converter that refuses, a frame whose form changed) or memory ran out.
inline constexpr int orvaneAudioTrackFormat = 2;
// The stop was requested.
inline constexpr int orvaneAudioTrackStopped = 3;

// Opens the best audio track of a local regular file (`path` is absolute).
int orvane_audio_track_open(
    const char* path, OrvaneAudioTrackStop stop, OrvaneAudioTrack** track, OrvaneAudioTrackInfo* info);
// The next block of frames: `*samples` holds `*frames` interleaved frames,
// valid until the next call. Returns orvaneAudioTrackEnd after the last one.
int orvane_audio_track_read(OrvaneAudioTrack* track, const float** samples, int* frames);
void orvane_audio_track_close(OrvaneAudioTrack* track);
// FFmpeg's own words for one of its codes.
void orvane_audio_track_error_text(int code, char* text, std::size_t size);

using OrvaneAudioTrackOpen = decltype(orvane_audio_track_open);
using OrvaneAudioTrackRead = decltype(orvane_audio_track_read);
using OrvaneAudioTrackClose = decltype(orvane_audio_track_close);
using OrvaneAudioTrackErrorText = decltype(orvane_audio_track_error_text);

} // extern "C"
