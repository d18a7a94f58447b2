#pragma once

// Hostile audio files for the loader's tests, each made at run time in a few
// bytes: files whose readers would otherwise take gigabytes, minutes or memory
// that is not theirs. The ffmpeg program makes what it can; the containers it
// will not make are written here by hand, in as few boxes as their readers
// accept.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "app/tests/dictation/AudioFixtures.h"

namespace orvane::audiotest {

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Unsigned integers of `size` bytes as the containers store them.
inline std::string bigEndian(std::uint64_t value, int size)
{
    std::string out(static_cast<std::size_t>(size), '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

inline std::string littleEndian(std::uint64_t value, int size)
{
    std::string out(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

inline std::string zeros(std::size_t count)
{
    return std::string(count, '\0');
}

// ---- Pictures whose header declares 16000×16000 16-bit RGBA ----
//
// Such a picture costs its decoder 16000 × 16000 × 8 bytes (1.9 GiB) before
// it finds that the data is one pixel. The ffmpeg program would decode it
// while putting it in a file, so the files are made with a harmless 1×1 PNG
// and the size in the PNG's header is changed afterwards (readers do not
// check the header's CRC).

inline constexpr std::uint32_t hugePictureSide = 16000;

inline std::string pngSize(std::uint32_t side)
{
    return "IHDR" + bigEndian(side, 4) + bigEndian(side, 4);
}

// A 1×1 16-bit RGBA PNG of about 100 bytes.
inline bool makeTinyPng(const std::filesystem::path& out)
{
    return ffmpeg("-f lavfi -i color=c=red:size=2x2 -vf scale=1:1 -frames:v 1 -pix_fmt rgba64be", out);
}

// The PNG's bytes declaring 16000×16000 instead of 1×1.
inline std::string declaredHuge(std::string bytes)
{
    const std::string tiny = pngSize(1);
    if (const auto at = bytes.find(tiny); at != std::string::npos)
        bytes.replace(at, tiny.size(), pngSize(hugePictureSide));
    return bytes;
}

inline std::string base64(const std::string& bytes)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

// A FLAC PICTURE block's body (front cover), as Ogg comments carry it in
// METADATA_BLOCK_PICTURE.
inline std::string flacPicture(const std::string& png, std::uint32_t side)
{
    const std::string mime = "image/png";
    return bigEndian(3, 4) + bigEndian(mime.size(), 4) + mime + bigEndian(0, 4) + bigEndian(side, 4)
        + bigEndian(side, 4) + bigEndian(64, 4) + bigEndian(0, 4) + bigEndian(png.size(), 4) + png;
}

// How a second of tone is put in a file beside a picture. `arguments` are
// the ffmpeg program's, where {cover} stands for the PNG file and {comment}
// for an Ogg picture comment; `id3` files take the ID3 tag (with its
// picture) of an MP3 file before their own first byte.
struct PictureCase {
    std::string file;
    std::string arguments;
    bool id3 = false;
};

inline std::vector<PictureCase> pictureCases()
{
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 ";
    const std::string cover = tone + "-i '{cover}' -map 0 -map 1 -c:v copy ";
    const std::string attached = cover + "-disposition:v attached_pic ";
    return {
        {"cover.mp3", attached + "-c:a libmp3lame"},
        {"cover.m4a", attached + "-c:a aac"},
        {"cover.flac", attached + "-c:a flac"},
        {"cover.aiff", attached + "-c:a pcm_s16be -write_id3v2 1"},
        {"attachment.mkv", tone + "-attach '{cover}' -metadata:s:t mimetype=image/png -c:a flac"},
        {"video.mkv", cover + "-c:a flac"},
        {"video.mov", cover + "-c:a pcm_s16le"},
        {"comment.ogg", tone + "-c:a libvorbis -metadata METADATA_BLOCK_PICTURE='{comment}'"},
        {"comment.opus", tone + "-c:a libopus -metadata METADATA_BLOCK_PICTURE='{comment}'"},
        {"comment.oga", tone + "-c:a flac -metadata METADATA_BLOCK_PICTURE='{comment}'"},
        {"id3.aac", tone + "-c:a aac", true},
        {"id3.wav", tone + "-c:a pcm_s16le", true},
    };
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Makes the case's file twice in `folder`: with the harmless 1×1 picture
// (`plain`) and with the same picture declared 16000×16000 (`huge`). The
// two differ in those eight bytes only, or in the comment's text for Ogg.
inline bool makePictureCase(const PictureCase& c, const std::filesystem::path& folder,
    const std::filesystem::path& plain, const std::filesystem::path& huge)
{
    const auto png = folder / "tiny.png";
    if (!std::filesystem::exists(png) && !makeTinyPng(png))
        return false;
    const std::string tinyBytes = readBytes(png);
    auto make = [&](const std::string& pngBytes, std::uint32_t side, const std::filesystem::path& out) {
        const std::string arguments = replaced(
            replaced(c.arguments, "{cover}", png.string()), "{comment}", base64(flacPicture(pngBytes, side)));
        if (!ffmpeg(arguments, out))
            return false;
        if (!c.id3)
            return true;
        const auto tagged = folder / "tagged.mp3";
        if (!ffmpeg(replaced(pictureCases().front().arguments, "{cover}", png.string()), tagged))
            return false;
        // The tag's size: four 7-bit bytes after its 10-byte header.
        const std::string mp3 = readBytes(tagged);
        std::size_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (static_cast<std::uint8_t>(mp3[static_cast<std::size_t>(i)]) & 0x7F);
        writeBytes(out, mp3.substr(0, 10 + size) + readBytes(out));
        return true;
    };
    if (c.arguments.find("{comment}") != std::string::npos)
        return make(tinyBytes, 1, plain) && make(declaredHuge(tinyBytes), hugePictureSide, huge);
    if (!make(tinyBytes, 1, plain))
        return false;
    const std::string bytes = readBytes(plain);
    if (bytes.find(pngSize(1)) == std::string::npos || bytes.find(pngSize(1)) != bytes.rfind(pngSize(1)))
        return false;
    writeBytes(huge, declaredHuge(bytes));
    return true;
}

// ---- A sound track whose form changes ----

// Matroska with one WavPack track at 16 kHz mono: 0.1 s of a 32-bit float
// tone, then 2 s of 16-bit digital silence, joined without re-encoding. The
// container declares float; the decoder's frames change to 16-bit halfway.
inline bool makeFloatThenSixteenBitWavPack(const std::filesystem::path& folder, const std::filesystem::path& out)
{
    const auto tone = folder / "float.wv";
    const auto silence = folder / "silence.wv";
    const auto list = folder / "parts.txt";
    if (!ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=16000:duration=0.1 -c:a wavpack -sample_fmt fltp", tone)
        || !ffmpeg("-f lavfi -i anullsrc=r=16000:cl=mono -t 2 -c:a wavpack -sample_fmt s16p", silence))
        return false;
    writeBytes(list, "file '" + tone.string() + "'\nfile '" + silence.string() + "'\n");
    return ffmpeg("-f concat -safe 0 -i '" + list.string() + "' -c copy", out);
}

// ---- QuickTime / MP4 boxes ----

inline std::string box(std::string_view type, const std::string& content)
{
    return bigEndian(8 + content.size(), 4) + std::string(type) + content;
}

inline std::string fullBox(std::string_view type, std::uint32_t flags, const std::string& content)
{
    return box(type, bigEndian(flags, 4) + content); // version 0
}

// The sound of the QuickTime files below: 16 kHz mono 16-bit little-endian
// samples, 0.1 s of a 440 Hz tone.
inline constexpr std::uint32_t movieSamples = 1600;

inline std::string movieSound()
{
    std::string out;
    for (const float s : sine(16000, 1, movieSamples / 16000.0, 440))
        out += littleEndian(static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)), 2);
    return out;
}

// A movie's boxes: its header and one sound track of the form above, whose
// sample table holds `table` (stts, stsc, stsz, stco) after the sample
// description; `extra` follows the track (mvex for a fragmented file).
inline std::string soundMovieBoxes(const std::string& table, const std::string& extra = {})
{
    const std::string matrix
        = bigEndian(0x10000, 4) + zeros(12) + bigEndian(0x10000, 4) + zeros(12) + bigEndian(0x40000000, 4);
    const std::string mvhd = fullBox("mvhd", 0,
        zeros(8) + bigEndian(1000, 4) + zeros(4) + bigEndian(0x10000, 4) + bigEndian(0x100, 2) + zeros(10) + matrix
            + zeros(24) + bigEndian(2, 4));
    const std::string tkhd = fullBox("tkhd", 7,
        zeros(8) + bigEndian(1, 4) + zeros(16) + bigEndian(0, 4) + bigEndian(0x100, 2) + zeros(2) + matrix + zeros(8));
    const std::string mdhd
        = fullBox("mdhd", 0, zeros(8) + bigEndian(16000, 4) + zeros(4) + bigEndian(0x55C4, 2) + zeros(2));
    const std::string hdlr = fullBox("hdlr", 0, zeros(4) + "soun" + zeros(12) + zeros(1));
    // Sound description, version 0: one channel of 16 bits at 16,000 Hz.
    const std::string sowt = box("sowt",
        zeros(6) + bigEndian(1, 2) + zeros(8) + bigEndian(1, 2) + bigEndian(16, 2) + zeros(4)
            + bigEndian(16000u << 16, 4));
    const std::string stbl = box("stbl", fullBox("stsd", 0, bigEndian(1, 4) + sowt) + table);
    const std::string minf = box("minf",
        fullBox("smhd", 0, zeros(4)) + box("dinf", fullBox("dref", 0, bigEndian(1, 4) + fullBox("url ", 1, "")))
            + stbl);
    const std::string trak = box("trak", tkhd + box("mdia", mdhd + hdlr + minf));
    return mvhd + trak + extra;
}

inline std::string movieStart()
{
    return box("ftyp", "qt  " + zeros(4) + "qt  ");
}

// The sample table of the sound above, at `soundAt` in the file, claiming
// `claimed` samples of 2 bytes: in one chunk, and in two runs of durations,
// so that the reader cannot take the chunk as a whole and keeps an index
// entry of some 24 bytes per sample.
inline std::string sampleTable(std::uint32_t claimed, std::size_t soundAt)
{
    return fullBox("stts", 0,
               bigEndian(2, 4) + bigEndian(claimed - 1, 4) + bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(1, 4))
        + fullBox("stsc", 0, bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(claimed, 4) + bigEndian(1, 4))
        + fullBox("stsz", 0, bigEndian(2, 4) + bigEndian(claimed, 4))
        + fullBox("stco", 0, bigEndian(1, 4) + bigEndian(soundAt, 4));
}

// A QuickTime file of the sound above whose sample table claims `claimed`
// samples. Claiming movieSamples makes a plain file of the sound.
inline std::string movieClaimingSamples(std::uint32_t claimed)
{
    const std::string start = movieStart();
    return start + box("mdat", movieSound()) + box("moov", soundMovieBoxes(sampleTable(claimed, start.size() + 8)));
}

// A fragmented MP4 of the sound above whose one fragment's run claims
// `claimed` samples of the track's default size and duration (2 bytes, one
// tick): the reader keeps an entry per sample.
inline std::string fragmentsClaimingSamples(std::uint32_t claimed)
{
    const std::string emptyTable = fullBox("stts", 0, zeros(4)) + fullBox("stsc", 0, zeros(4))
        + fullBox("stsz", 0, zeros(8)) + fullBox("stco", 0, zeros(4));
    // Track 1: description 1, one tick, 2 bytes, no flags.
    const std::string mvex = box(
        "mvex", fullBox("trex", 0, bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(2, 4) + zeros(4)));
    const std::string moov = box("moov", soundMovieBoxes(emptyTable, mvex));
    // The fragment's data is found from the start of its moof.
    const std::string tfhd = fullBox("tfhd", 0x020000, bigEndian(1, 4));
    auto moof = [&](std::uint32_t dataOffset) {
        return box("moof",
            fullBox("mfhd", 0, bigEndian(1, 4))
                + box("traf", tfhd + fullBox("trun", 0x000001, bigEndian(claimed, 4) + bigEndian(dataOffset, 4))));
    };
    const std::size_t moofSize = moof(0).size();
    return box("ftyp", "iso5" + zeros(4) + "iso5mp41") + moov + moof(static_cast<std::uint32_t>(moofSize + 8))
        + box("mdat", movieSound());
}

// The zlib stream of `prefix` followed by `unit` repeated `count` times,
// made without compressing the repetitions one by one: a mebibyte of them
// compressed on its own refers to nothing before it, so its compressed form
// can be repeated as it is. `unit`'s size divides a mebibyte.
inline std::string zlibOfRepetition(const std::string& prefix, const std::string& unit, std::uint64_t count)
{
    // Raw deflate of `bytes`, flushed to a byte boundary, not final.
    auto deflated = [](const std::string& bytes) {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_SYNC_FLUSH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    };
    auto checksum = [](uLong sum, const std::string& bytes) {
        return adler32(sum, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    };
    const std::uint64_t perPiece = (1u << 20) / unit.size();
    std::string piece;
    for (std::uint64_t i = 0; i < perPiece; ++i)
        piece += unit;
    std::string rest;
    for (std::uint64_t i = 0; i < count % perPiece; ++i)
        rest += unit;
    // The prefix, the units that do not fill a piece, then the pieces.
    const std::string compressedPiece = deflated(piece);
    std::string out = "\x78\xDA" + deflated(prefix) + deflated(rest);
    uLong sum = checksum(checksum(adler32(0, nullptr, 0), prefix), rest);
    const uLong ofPiece = checksum(adler32(0, nullptr, 0), piece);
    for (std::uint64_t i = 0; i < count / perPiece; ++i) {
        out += compressedPiece;
        sum = adler32_combine(sum, ofPiece, static_cast<z_off_t>(piece.size()));
    }
    out += std::string("\x03\x00", 2); // an empty final block
    return out + bigEndian(sum, 4);
}

// A QuickTime file of the sound above whose movie box is compressed
// (cmov): it inflates to `inflated` bytes, the movie's own boxes and then
// empty free boxes of 8 bytes each. The reader inflates it whole into
// memory, then reads every one of those boxes.
inline std::string compressedMovie(std::uint32_t inflated)
{
    const std::string start = movieStart();
    const std::string mdat = box("mdat", movieSound());
    const std::string boxes = soundMovieBoxes(sampleTable(movieSamples, start.size() + 8));
    const std::string compressed = zlibOfRepetition(boxes, box("free", ""), (inflated - boxes.size()) / 8);
    const std::uint64_t size = boxes.size() + (inflated - boxes.size()) / 8 * 8;
    return start + mdat + box("moov", box("cmov", box("dcom", "zlib") + box("cmvd", bigEndian(size, 4) + compressed)));
}

// ---- AVI ----

// An AVI file of one unsigned 8-bit mono sound stream at 48 kHz whose movie
// list holds chunks of samples of 0, each after a gap of zeros. Gaps and
// samples are a hole, so the file takes a few kilobytes of disk whatever its
// size. The reader takes a whole chunk of one-byte samples as one packet,
// and looks for the next chunk through a gap a byte at a time. It guesses
// the file's length from its size and the `byteRate` the header gives (the
// true one is 48,000).
struct AviChunk {
    std::uint32_t gapBefore = 0;
    std::uint32_t bytes = 0;
};

struct AviLayout {
    std::vector<AviChunk> chunks;
    std::uint32_t byteRate = 48000;
};

inline void writeAvi(const std::filesystem::path& path, const AviLayout& layout)
{
    auto chunk = [](std::string_view id, const std::string& content) {
        return std::string(id) + littleEndian(content.size(), 4) + content;
    };
    auto list
        = [&](std::string_view type, const std::string& content) { return chunk("LIST", std::string(type) + content); };
    std::uint64_t samples = 0;
    std::uint64_t moviSize = 4;
    for (const AviChunk& c : layout.chunks) {
        samples += c.bytes;
        moviSize += std::uint64_t{c.gapBefore} + 8 + c.bytes;
    }
    // Main header: one stream.
    const std::string avih = chunk("avih",
        zeros(4) + littleEndian(48000, 4) + zeros(16) + littleEndian(1, 4)
            + littleEndian(layout.chunks.front().bytes, 4) + zeros(24));
    // Stream header: sound of one-byte samples at 48,000 a second.
    const std::string strh = chunk("strh",
        "auds" + zeros(16) + littleEndian(1, 4) + littleEndian(48000, 4) + zeros(4) + littleEndian(samples, 4)
            + littleEndian(layout.chunks.front().bytes, 4) + zeros(4) + littleEndian(1, 4) + zeros(8));
    // WAVEFORMATEX: PCM, one channel, 48 kHz, 8 bits.
    const std::string strf = chunk("strf",
        littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(48000, 4) + littleEndian(layout.byteRate, 4)
            + littleEndian(1, 2) + littleEndian(8, 2) + zeros(2));
    const std::string header = list("hdrl", avih + list("strl", strh + strf));
    const std::string start = "RIFF" + littleEndian(4 + header.size() + 8 + moviSize, 4) + "AVI " + header + "LIST"
        + littleEndian(moviSize, 4) + "movi";
    writeBytes(path, start);
    const int fd = ::open(path.c_str(), O_WRONLY);
    std::uint64_t at = start.size();
    for (const AviChunk& c : layout.chunks) {
        const std::string chunkHeader = "00wb" + littleEndian(c.bytes, 4);
        at += c.gapBefore;
        ::pwrite(fd, chunkHeader.data(), chunkHeader.size(), static_cast<off_t>(at));
        at += chunkHeader.size() + c.bytes;
    }
    ::ftruncate(fd, static_cast<off_t>(at));
    ::close(fd);
}

} // namespace orvane::audiotest
