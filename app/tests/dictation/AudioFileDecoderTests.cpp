#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/dictation/AudioFileLoader.h"
#include "app/dictation/DecoderProcess.h"
#include "app/tests/dictation/AudioFixtures.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/common/FileDescriptor.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"

// The decoder process from the application's side: whatever it does or says,
// the file is refused or read, the process is gone afterwards, and the
// application goes on. The files themselves: the file is looked at before it
// is opened, and only a regular file of a real file system is read.

namespace orvane::decodertest {
namespace {

using namespace audiotest;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// printf's escapes for the bytes of a value, as the decoder writes them.
template <typename T>
std::string bytes(const T& value)
{
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    std::string out;
    char escape[8];
    for (unsigned char b : raw) {
        std::snprintf(escape, sizeof escape, "\\x%02x", b);
        out += escape;
    }
    return out;
}

std::string header(std::uint32_t kind, std::uint32_t size)
{
    return bytes(kind) + bytes(size);
}

std::string samples(const std::vector<float>& values)
{
    std::string out = header(1, static_cast<std::uint32_t>(values.size() * sizeof(float)));
    for (float v : values)
        out += bytes(v);
    return out;
}

const std::string endMessage = header(2, 0);

std::string failure(std::int32_t reason, std::int32_t code)
{
    return header(3, 8) + bytes(reason) + bytes(code);
}

// A decoder played by the shell: the script writes the pipe (descriptor 4).
struct Played {
    std::string script;
    AudioFileLoading::Limits limits;
};

AudioClip play(const Played& decoder, const std::filesystem::path& file, std::stop_token stop = {})
{
    const FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    DecoderProcess process("/bin/bash", opened.get(), {"-c", decoder.script});
    return AudioFileLoading::receive(
        process, file, std::move(stop), decoder.limits, Clock::now() + decoder.limits.time);
}

std::string writes(const std::string& message)
{
    return "printf '" + message + "' >&4";
}

// What a load ended in: the user's text of an AudioFileError, the log text of
// an OrvaneError, or the clip's samples written out.
std::string outcomeOf(const std::function<AudioClip()>& load, std::string* logged = nullptr)
{
    try {
        const AudioClip clip = load();
        std::string out = "clip";
        for (float s : clip.samples)
            out += " " + std::to_string(s);
        return out;
    } catch (const AudioFileError& e) {
        if (logged)
            *logged = e.logDescription();
        return e.what();
    } catch (const OrvaneError& e) {
        return e.logText();
    }
}

// No child is left behind, running or unreaped.
void expectNoChildren()
{
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(AudioFileDecoder, WhateverTheDecoderDoesOrSaysTheFileIsReadOrRefusedAndTheProcessIsGone)
{
    test::TempFolder folder;
    const auto file = folder / "voice.ogg";
    std::ofstream(file) << "anything";
    const std::string refused = "«voice.ogg» — не аудиофайл или файл повреждён";
    std::vector<float> tooMany(200, 0.25f);
    const AudioFileLoading::Limits tiny{.maxSeconds = 0.001}; // 16 samples and the converter's 64
    struct Case {
        std::string what;
        Played decoder;
        std::string outcome;
        std::string logged; // part of the log's words, when refused
    };
    const std::vector<Case> cases{
        {"a clip", {writes(samples({0.5f, -0.25f}) + samples({1.0f}) + endMessage), {}}, "clip 0.500000 -0.250000 1.000000", ""},
        {"an empty clip", {writes(endMessage), {}}, "clip", ""},
        {"a crash midway", {writes(samples({0.5f})) + "; kill -SEGV $$", {}}, refused, "signal 11"},
        {"an end without a word", {"exit 0", {}}, refused, "ended without an answer"},
        {"a sample that is not a number", {writes(samples({0.5f, std::nanf("")}) + endMessage), {}}, refused, "not finite"},
        {"an infinite sample", {writes(samples({HUGE_VALF}) + endMessage), {}}, refused, "not finite"},
        {"a sample beyond full scale", {writes(samples({1.5f}) + endMessage), {}}, refused, "not finite"},
        {"a block of a part of a sample", {writes(header(1, 3) + "\\x00\\x00\\x00" + endMessage), {}}, refused, "3 bytes"},
        {"an empty block", {writes(header(1, 0) + endMessage), {}}, refused, "0 bytes"},
        {"a block too large", {writes(header(1, 1u << 30)), {}}, refused, "bytes"},
        {"more than the longest clip", {writes(samples(tooMany) + endMessage), tiny}, refused, "longest clip"},
        {"an unknown message", {writes(header(9, 0)), {}}, refused, "unknown message"},
        {"an end with a payload", {writes(header(2, 4) + bytes(0)), {}}, refused, "unknown message"},
        {"an unknown failure", {writes(failure(77, 0)), {}}, refused, "unknown failure"},
        {"a short failure", {writes(header(3, 2) + "\\x01\\x00"), {}}, refused, "unknown message"},
        {"a file that is not audio", {writes(failure(1, -1094995529)), {}}, refused, "ffmpeg#-1094995529"},
        {"no sound", {writes(failure(2, -1381258232)), {}}, "в «voice.ogg» нет звука", "ffmpeg#"},
        {"a codec not supported", {writes(failure(3, -1128613112)), {}},
            "звук в «voice.ogg» записан в формате, который не поддерживается", "ffmpeg#"},
        {"a form that cannot be converted", {writes(failure(4, 0)), {}}, OrvaneError::badResponse("формат файла").logText(), ""},
        {"too long", {writes(failure(5, 0)), {}}, OrvaneError::badResponse("слишком длинный файл").logText(), ""},
        {"samples after a failure are not taken", {writes(samples({0.5f}) + failure(5, 0) + samples({0.5f})), {}},
            OrvaneError::badResponse("слишком длинный файл").logText(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        std::string logged;
        EXPECT_EQ(outcomeOf([&] { return play(c.decoder, file); }, &logged), c.outcome);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        if (c.outcome == refused && c.logged != "ffmpeg#-1094995529") {
            // A decoder that failed is told to the log, with how it ended.
            bool told = false;
            for (const auto& line : log.lines())
                told = told || (line.find("voice.ogg") != std::string::npos && line.find(c.logged) != std::string::npos);
            EXPECT_TRUE(told);
        }
        expectNoChildren();
    }
}

TEST(AudioFileDecoder, ADecoderIsEndedAtOnceByAStopTheTimeLimitOrItsMemory)
{
    test::TempFolder folder;
    const auto file = folder / "voice.ogg";
    std::ofstream(file) << "anything";
    // A decoder that says nothing for a long time, and one that takes memory.
    const std::string silent = "sleep 60";
    const std::string hungry = "exec /usr/bin/python3 -c 'import time; x = bytearray(300 << 20); time.sleep(60)'";
    {
        std::stop_source stop;
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop.request_stop();
        });
        const auto start = Clock::now();
        EXPECT_EQ(outcomeOf([&] { return play({silent, {}}, file, stop.get_token()); }),
            OrvaneError::cancelled().logText());
        EXPECT_LT(secondsSince(start), 5.0);
    }
    {
        const auto start = Clock::now();
        EXPECT_EQ(outcomeOf([&] { return play({silent, {.time = std::chrono::milliseconds(300)}}, file); }),
            "«voice.ogg» читается слишком долго");
        EXPECT_LT(secondsSince(start), 5.0);
    }
    {
        const auto start = Clock::now();
        std::string logged;
        EXPECT_EQ(outcomeOf([&] { return play({hungry, {.decoderMemory = 64u << 20}}, file); }, &logged),
            "«voice.ogg» — не аудиофайл или файл повреждён");
        EXPECT_NE(logged.find("memory limit of 64 MB"), std::string::npos) << logged;
        EXPECT_LT(secondsSince(start), 20.0);
    }
    expectNoChildren();
}

TEST(AudioFileDecoder, TheRealDecoderOverItsMemoryLimitCostsOnlyTheFile)
{
    test::TempFolder folder;
    const auto path = folder / "a.wav";
    writeWav(path, 44100, 2, sine(44100, 2, 1.0, 200));
    EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(path, {}, {.decoderMemory = 1u << 20}); }),
        "«a.wav» — не аудиофайл или файл повреждён");
    // The next file is read as ever.
    EXPECT_NEAR(AudioFileLoading::load(path).duration(), 1.0, 0.01);
    expectNoChildren();
}

// The line of /proc/<pid>/limits that names `what`, or "".
std::string limitLine(pid_t pid, const std::string& what)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line))
        if (line.rfind(what, 0) == 0)
            return line;
    return "";
}

TEST(AudioFileDecoder, TheDecoderHoldsOnlyItsFileAndPipeAndMayStillWriteItsErrors)
{
    const auto& program = DecoderProcess::installed();
    ASSERT_TRUE(program);
    // A file that never ends keeps the decoder reading; a descriptor the
    // application forgot to mark must not reach it.
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    const FileDescriptor reading(feed[0]);
    const FileDescriptor writing(feed[1]);
    const FileDescriptor forgotten(::open("/dev/null", O_RDONLY));
    DecoderProcess decoder(*program, reading.get(), {"voice.wav", "60", std::to_string(256u << 20)});
    std::string children;
    std::getline(std::ifstream("/proc/thread-self/children"), children);
    const pid_t pid = static_cast<pid_t>(std::stol(children));
    // Once it has locked itself down.
    const auto start = Clock::now();
    while (limitLine(pid, "Max open files").find(" 5 ") == std::string::npos && secondsSince(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(limitLine(pid, "Max open files").find(" 5                    5 "), std::string::npos)
        << limitLine(pid, "Max open files");
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        held.push_back(entry.path().filename().string());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_NE(limitLine(pid, "Max core file size").find(" 0 "), std::string::npos);
    // Standard error may be the application's log file: writing it must not
    // end the decoder.
    EXPECT_EQ(limitLine(pid, "Max file size"), limitLine(::getpid(), "Max file size"));
    EXPECT_EQ(decoder.end(), "signal 9");
}

TEST(AudioFileDecoder, OnlyRegularFilesOfRealFileSystemsAreOpened)
{
    test::TempFolder folder;
    const auto fifo = folder / "voice.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer waits for a reader of the FIFO: looking at it must not let it go.
    std::atomic<bool> writerLetGo = false;
    std::jthread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        writerLetGo = true;
        if (fd >= 0)
            ::close(fd);
    });
    const auto linkedProc = folder / "status.wav";
    std::filesystem::create_symlink("/proc/self/status", linkedProc);
    const auto linkedDevice = folder / "null.mp3";
    std::filesystem::create_symlink("/dev/zero", linkedDevice);
    struct Case {
        std::filesystem::path file;
        std::string logged;
    };
    const std::vector<Case> cases{
        {fifo, "not a regular file"},
        {linkedDevice, "not a regular file"},
        {folder.path(), "not a regular file"},
        {"/proc/self/environ", "virtual file systems"},
        {linkedProc, "virtual file systems"},
        {"/sys/kernel/mm/transparent_hugepage/enabled", "virtual file systems"},
        {"/sys/devices/system/cpu/online", "virtual file systems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::error_code missing;
        if (!std::filesystem::exists(c.file, missing))
            continue; // a kernel without it
        std::string logged;
        EXPECT_EQ(outcomeOf([&] { return AudioFileLoading::load(c.file); }, &logged),
            "«" + c.file.filename().string() + "» — не аудиофайл или файл повреждён");
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
    // Given time to run, had it been let go.
    for (int i = 0; i < 50 && !writerLetGo; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(writerLetGo);
    // Let it go now.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(reader);
    expectNoChildren();
}

} // namespace
} // namespace orvane::decodertest
