#pragma once

// The recorder over a fake capture engine and fake devices in virtual time,
// and what the tests read back of its backup files.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/Scheduler.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/tests/audio/LogCapture.h"

namespace orvane::test {

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples as the backup file stores them (16-bit, scaled by 32767).
inline std::vector<float> quantised(const std::vector<float>& samples)
{
    auto clip = WAVEncoder::decode(WAVEncoder::encode({samples, 16000}));
    return clip->samples;
}

// A backup file must be a WAV whose header counts exactly the samples it holds.
inline std::vector<float> backupSamples(const std::filesystem::path& path)
{
    auto bytes = readFile(path);
    EXPECT_GE(bytes.size(), WAVEncoder::headerSize);
    if (bytes.size() < WAVEncoder::headerSize)
        return {};
    const std::uint32_t dataSize = bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (bytes[43] << 24);
    EXPECT_EQ(dataSize, bytes.size() - WAVEncoder::headerSize) << "header and samples disagree";
    auto clip = WAVEncoder::decode(bytes);
    EXPECT_TRUE(clip);
    return clip ? clip->samples : std::vector<float>{};
}

class AudioRecorderTest : public ::testing::Test {
protected:
    AudioRecorderTest()
    {
        devices.addInput({1, "builtin-mic", "Встроенный микрофон", false, true});
        devices.addInput({2, "usb-mic", "USB микрофон", false, false});
        devices.setDefaultInput(1);
        recorder.setOnLevel([this](float level) {
            std::lock_guard lock(mutex);
            levels.push_back(level);
        });
        recorder.setOnSamples([this](const std::vector<float>& chunk) {
            std::lock_guard lock(mutex);
            chunks.push_back(chunk);
        });
        recorder.setOnDeviceChange([this](bool restarted) {
            std::lock_guard lock(mutex);
            deviceChanges.push_back(restarted);
        });
    }

    // One second of audio at 16 kHz, in 4 buffers.
    std::vector<float> feedSecond(float value = 0.25f)
    {
        std::vector<float> all;
        for (int i = 0; i < 4; ++i) {
            std::vector<float> buffer(4000, value);
            EXPECT_TRUE(capture.deliver(buffer));
            all.insert(all.end(), buffer.begin(), buffer.end());
        }
        return all;
    }
    // Moves virtual time on and lets the backup writes it started finish.
    void advance(double seconds)
    {
        scheduler.advance(seconds);
        recorder.waitUntilIdle();
    }

    LogCapture log;
    TempFolder folder;
    std::filesystem::path backup = folder / "5F1E0A1C-0000-4000-8000-000000000001.wav";
    fake::FakeAudioCapture capture;
    fake::FakeAudioDevices devices;
    ManualScheduler scheduler;
    AudioRecorder recorder{capture, devices, scheduler};
    std::mutex mutex;
    std::vector<float> levels;
    std::vector<std::vector<float>> chunks;
    std::vector<bool> deviceChanges;
};

} // namespace orvane::test
