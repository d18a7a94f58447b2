// The recorder's rolling backup file: written every five seconds and at
// stop, rewritten whole when it vanished, never holding a sample twice, and
// the file writer on its own.

#include "platform/audio/AudioRecorder.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "platform/audio/BackupFile.h"
#include "platform/tests/audio/AudioRecorderFixture.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(AudioRecorderTest, WritesTheBackupEveryFiveSecondsAndOnceMoreAtStop)
{
    // Feeds one second per step and advances virtual time one second after each, so the backup
    // timer fires at 5 s and 10 s. Each second is 16000 samples in four 4000-sample buffers, and
    // `all` keeps every sample fed.
    recorder.start(std::nullopt, backup, 0);
    std::vector<float> all;
    auto second = [&](float v) {
        auto s = feedSecond(v);
        all.insert(all.end(), s.begin(), s.end());
    };
    for (int i = 0; i < 4; ++i) {
        second(0.1f * i);
        advance(1);
    }
    // Only 4 s of virtual time have passed, so the first five-second tick has not come yet.
    EXPECT_FALSE(fs::exists(backup)) << "nothing before the first tick";
    second(0.5f);
    advance(1);
    // At the 5 s tick the file holds all five seconds fed, 80000 samples, stored as 16-bit values,
    // so it is compared with the quantised input.
    EXPECT_EQ(backupSamples(backup), quantised(all));
    for (int i = 0; i < 5; ++i) {
        second(-0.1f * i);
        advance(1);
    }
    const auto atTen = all;
    EXPECT_EQ(backupSamples(backup), quantised(atTen));
    second(0.7f);
    second(0.8f);
    // Virtual time moves from 10 s to 11.5 s. The two seconds fed after the 10 s tick must not
    // appear until the next tick or the stop.
    advance(1.5);
    EXPECT_EQ(backupSamples(backup), quantised(atTen)) << "no tick between 10 s and 15 s";
    recorder.stop();
    recorder.waitUntilIdle();
    EXPECT_EQ(backupSamples(backup), quantised(all)) << "the take's end is in the backup too";
    // After stop the scheduler holds nothing, so no later tick can write into the file.
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the timer ends with the take";
}

TEST_F(AudioRecorderTest, AShortTakeHasABackupToo)
{
    // Stop comes before any tick, so the write made at stop alone must produce the file.
    recorder.start(std::nullopt, backup, 0);
    auto samples = feedSecond(0.3f);
    recorder.stop();
    recorder.waitUntilIdle();
    EXPECT_EQ(backupSamples(backup), quantised(samples));
}

TEST_F(AudioRecorderTest, PauseSilenceReachesTheBackup)
{
    recorder.start(std::nullopt, backup, 0);
    auto samples = feedSecond(0.3f);
    recorder.pause();
    advance(5);
    // Pausing appends one second of zeros, 16000 samples, to the take, and the 5 s tick writes
    // them along with the fed second.
    samples.insert(samples.end(), 16000, 0.0f);
    EXPECT_EQ(backupSamples(backup), quantised(samples));
    recorder.cancel();
}

// After the first tick the file is deleted. The next tick must write both seconds from the start,
// not only the new second.
TEST_F(AudioRecorderTest, AVanishedBackupIsWrittenAgainWhole)
{
    recorder.start(std::nullopt, backup, 0);
    auto samples = feedSecond(0.3f);
    advance(5);
    fs::remove(backup);
    auto more = feedSecond(0.6f);
    samples.insert(samples.end(), more.begin(), more.end());
    advance(5);
    EXPECT_EQ(backupSamples(backup), quantised(samples));
    more = feedSecond(-0.6f);
    samples.insert(samples.end(), more.begin(), more.end());
    // The third tick appends the third second, and the header must then count all 48000 samples.
    advance(5);
    EXPECT_EQ(backupSamples(backup), quantised(samples)) << "appends after the rewrite count the whole take";
    recorder.cancel();
}

TEST_F(AudioRecorderTest, SamplesLeftBehindByAnInterruptedWriteAreNotWrittenTwice)
{
    recorder.start(std::nullopt, backup, 0);
    auto samples = feedSecond(0.3f);
    advance(5);
    {
        // As if a flush had appended its samples and failed before the header.
        std::ofstream out(backup, std::ios::binary | std::ios::app);
        // The 3000 junk bytes are 1500 stray 16-bit samples past what the header counts. The next
        // tick must not keep them, so the file ends up holding exactly the two seconds fed.
        std::vector<char> junk(3000, 0x11);
        out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto more = feedSecond(0.6f);
    samples.insert(samples.end(), more.begin(), more.end());
    advance(5);
    EXPECT_EQ(backupSamples(backup), quantised(samples));
    recorder.cancel();
}

TEST_F(AudioRecorderTest, AFailedBackupWriteIsAWarningAndTheNextTickTriesAgain)
{
    // The Sessions folder does not exist yet, so the 5 s tick cannot create the file and must
    // fail.
    const auto folderLater = folder / "Sessions";
    const auto file = folderLater / "take.wav";
    recorder.start(std::nullopt, file, 0);
    auto samples = feedSecond(0.3f);
    advance(5);
    int warnings = 0;
    for (auto& l : log.lines())
        if (l.text.starts_with("Резервная копия записи не сохранена: OrvaneError.storage"))
            ++warnings;
    // Exactly one warning line names the storage error, and capture keeps running, so a failed
    // write does not end the take.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(capture.isRunning());
    fs::create_directories(folderLater);
    // Once the folder exists, the next tick succeeds and writes the whole take from the start.
    advance(5);
    EXPECT_EQ(backupSamples(file), quantised(samples));
    recorder.cancel();
}

TEST_F(AudioRecorderTest, ATakeWithoutBackupNeverWrites)
{
    recorder.start(std::nullopt, std::nullopt, 0);
    feedSecond();
    advance(30);
    recorder.stop();
    recorder.waitUntilIdle();
    // With no backup path, neither the ticks nor the stop create a file, so the folder stays
    // empty.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(AudioRecorderTest, CancelDeletesTheBackupAlsoAfterStop)
{
    recorder.start(std::nullopt, backup, 0);
    feedSecond();
    advance(5);
    ASSERT_TRUE(fs::exists(backup));
    recorder.cancel();
    EXPECT_FALSE(fs::exists(backup));

    // Here stop writes the backup, and cancel after stop must still delete it.
    recorder.start(std::nullopt, backup, 0);
    feedSecond();
    recorder.stop();
    recorder.cancel();
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_TRUE(fs::is_empty(folder.path())) << "no temporary file left behind";
}

// The writer alone: a whole take, then appends that also mend what an
// interrupted append left behind; the header always counts the samples.
TEST(BackupFile, AppendsAfterAWholeWriteAndCutsWhatAnEarlierAppendLeftBehind)
{
    TempFolder folder;
    const fs::path file = folder / "take.wav";
    std::vector<float> take(1000, 0.5f);
    // Writes the first 600 samples as a whole file. holdsFlushed is true for 600 and false for
    // 601, so it checks against the exact sample count.
    BackupFile::writeWhole(file, std::span<const float>(take).first(600));
    EXPECT_EQ(backupSamples(file), quantised(std::vector<float>(take.begin(), take.begin() + 600)));
    EXPECT_TRUE(BackupFile::holdsFlushed(file, 600));
    EXPECT_FALSE(BackupFile::holdsFlushed(file, 601));

    // An append that wrote 300 samples and died before its header…
    BackupFile::append(file, 600, std::span<const float>(take).subspan(600, 300), 900);
    // Adds 100 bytes, which are 50 zero samples, past what the header counts, leaving the tail of
    // an append that did not finish.
    fs::resize_file(file, fs::file_size(file) + 2 * 50);
    // …is followed by one from the same point: the file ends at the take's end.
    for (std::size_t i = 600; i < take.size(); ++i)
        take[i] = -0.25f;
    // Appends the 400 new samples from offset 600. The data must then be 1000 samples, 2000 bytes,
    // so both the earlier 300 and the 50 stray samples are replaced.
    BackupFile::append(file, 600, std::span<const float>(take).subspan(600), take.size());
    EXPECT_EQ(backupSamples(file), quantised(take));
    EXPECT_EQ(fs::file_size(file), WAVEncoder::headerSize + 2 * take.size());
}

TEST(BackupFile, FailuresNameTheCallAndLeaveNoTemporaryFile)
{
    TempFolder folder;
    const std::vector<float> samples(10, 0.1f);
    EXPECT_FALSE(BackupFile::holdsFlushed(folder / "missing.wav", 0));
    EXPECT_FALSE(BackupFile::holdsFlushed(folder.path(), 0)) << "a folder is no backup";
    // Returns the message of a storage error, or "no failure" when nothing is thrown. The checks
    // below then test a prefix with rfind(prefix, 0) == 0, and that test fails when nothing was
    // thrown.
    auto failure = [&](auto write) {
        try {
            write();
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error.kind(), OrvaneError::Case::storage);
            return error.message();
        }
        return std::string("no failure");
    };
    EXPECT_EQ(
        failure([&] { BackupFile::append(folder / "missing.wav", 0, samples, samples.size()); }).rfind("open: ", 0),
        0u);
    EXPECT_EQ(
        failure([&] { BackupFile::writeWhole(folder / "no-folder" / "take.wav", samples); }).rfind("mkstemp: ", 0), 0u);
    // A name the rename cannot replace (a folder with something in it): the
    // temporary file goes again.
    fs::create_directories(folder / "taken.wav" / "inside");
    EXPECT_EQ(failure([&] { BackupFile::writeWhole(folder / "taken.wav", samples); }).rfind("rename: ", 0), 0u);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        left.push_back(entry.path().filename());
    // Only the occupying folder remains. The temporary file made before the failed rename has been
    // removed.
    EXPECT_EQ(left, std::vector<fs::path>{"taken.wav"});
}

} // namespace
} // namespace orvane::test
