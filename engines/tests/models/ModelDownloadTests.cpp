/*
 * Tests ModelDownload against a ModelTestHub served on the loopback, and the DownloadMeter that
 * reports its progress. Each fixture test runs a download into a fresh variant folder under a
 * temporary folder, with the hub holding an encoder and a tokens file. It then checks the files in
 * place, the progress reports and the requests the hub received. The remoteBytes tests swap in
 * canned listing replies. The meter tests write files by hand and step a ManualClock, while
 * LogCapture collects the core log's warnings.
 */
#include <fstream>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/Clock.h"
#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/DownloadMeter.h"
#include "engines/models/ModelDownload.h"
#include "engines/models/ModelFolder.h"
#include "engines/tests/models/ModelTestHub.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

// Reads the whole file as raw bytes so it can be compared with the exact contents the hub served.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds deterministic bytes where byte i is (i*31 + seed*7) mod 256. With seed 1 the bytes start
// 7, 38, 69, so files made with different seeds differ at every position.
std::string pattern(std::size_t size, int seed)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xff);
    return s;
}

// Collects what the core log receives while it lives.
class LogCapture {
public:
    // Routes every core log line into lines_ for as long as the capture lives. The mutex guards
    // lines_ because the sink may be called from threads other than the test's.
    LogCapture()
    {
        CoreLog::setSink([this](CoreLog::Level level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(line));
        });
    }
    // Resets the sink in the destructor body, before lines_ and mutex_ are destroyed, so the
    // lambda capturing this is never called on a dead object.
    ~LogCapture() { CoreLog::setSink({}); }
    // Returns a copy of the warn-level lines in arrival order, taken under the lock so it can be
    // called while a download still logs.
    std::vector<std::string> warnings() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [level, line] : lines_)
            if (level == CoreLog::Level::warn)
                out.push_back(line);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<CoreLog::Level, std::string>> lines_;
};

// Each test gets its own hub, client and temporary folder, so partial files and canned replies
// never leak between tests.
class ModelDownloadTest : public ::testing::Test {
protected:
    ModelDownloadTest()
    {
        hub.add("encoder.onnx", encoder);
        hub.add("tokens.txt", tokens);
    }

    // Runs a download of the manifest into the fixture's folder and returns every progress report
    // in order. The callback takes a mutex because reports may arrive from another thread. The
    // very short poll interval lets even a fast loopback transfer produce reports. Errors from run
    // propagate to the caller.
    std::vector<DownloadProgress> download(const ModelManifest& manifest)
    {
        std::vector<DownloadProgress> reports;
        std::mutex mutex;
        ModelDownload::Options options;
        options.variant = "test-variant";
        options.pollSeconds = 0.001;
        ModelDownload::run(client, manifest, folder,
            [&](const DownloadProgress& p) {
                std::lock_guard lock(mutex);
                reports.push_back(p);
            },
            options, {});
        return reports;
    }

    test::ModelTestHub hub;
    // Built from hub.endpoint(), so hub must stay declared before client for the member
    // initialisation order.
    HubClient client{hub.endpoint()};
    test::TempFolder temp;
    fs::path folder = temp / "variant";
    // 300,000 bytes, large enough for a 100,000-byte partial file and a 120,000-byte truncation to
    // leave the file unfinished.
    std::string encoder = pattern(300'000, 1);
    std::string tokens = "a 0\nb 1\n<blk> 2\n";
};

TEST_F(ModelDownloadTest, TotalComesFromTheListingOfTheManifestsFiles)
{
    // After this the hub's pinned manifest has three files, so the first total is 300,000 + 16 +
    // 1,000 = 301,016 bytes. The two-file manifest gives 300,016.
    hub.add("other-model.bin", pattern(1000, 3)); // listed, not ours
    const auto total = ModelDownload::remoteBytes(client, hub.manifest(true));
    // The manifest from the hub names every file it holds; ours names two.
    EXPECT_EQ(total, static_cast<std::int64_t>(encoder.size() + tokens.size() + 1000));
    ModelManifest ours{"owner/models", "main", "", {{"encoder.onnx", {}, {}}, {"tokens.txt", {}, {}}}};
    EXPECT_EQ(ModelDownload::remoteBytes(client, ours), static_cast<std::int64_t>(encoder.size() + tokens.size()));
    // The size listing is fetched from the tree endpoint with recursive=true.
    EXPECT_EQ(hub.server().lastRequest().target, "/api/models/owner/models/tree/main?recursive=true");
}

// Each reply below must yield no total rather than a wrong one: a server error, a non-JSON body,
// an object instead of an array, directory entries, entries without sizes, zero sizes, and a size
// given as a string. An unreachable server also yields no total.
TEST_F(ModelDownloadTest, UnusableListingsGiveNoTotal)
{
    const ModelManifest manifest = hub.manifest(true);
    const std::vector<test::CannedReply> replies = {
        {500, "[]", "application/json", {}},
        {200, "not json", "text/plain", {}},
        {200, R"({"files":[]})", "application/json", {}},
        {200, R"([{"type":"directory","path":"encoder.onnx"},{"type":"directory","path":"tokens.txt"}])",
            "application/json", {}},
        {200, R"([{"type":"file","path":"encoder.onnx"},{"type":"file","path":"tokens.txt"}])", "application/json", {}},
        {200, R"([{"type":"file","path":"encoder.onnx","size":0},{"type":"file","path":"tokens.txt","size":0}])",
            "application/json", {}},
        {200, R"([{"type":"file","path":"encoder.onnx","size":"12"},{"type":"file","path":"tokens.txt","size":3}])",
            "application/json", {}},
    };
    for (const auto& reply : replies) {
        hub.listingReply(reply);
        EXPECT_EQ(ModelDownload::remoteBytes(client, manifest), std::nullopt) << reply.body;
    }
    EXPECT_EQ(ModelDownload::remoteBytes(HubClient(test::LoopbackServer::closedPortURL()), manifest), std::nullopt);
}

TEST_F(ModelDownloadTest, HostileListingsAreRefused)
{
    const ModelManifest manifest = hub.manifest(false);
    // Climbing, absolute, dot-prefixed, backslashed and empty paths. For each one the listing, the
    // total and the download must all refuse.
    for (const char* path : {"../../.bashrc", "/etc/passwd", "a/../../b", "./encoder.onnx", "a\\..\\b", ""}) {
        // Starts from the generated listing, so the legitimate files stay listed and only the
        // single appended entry is hostile.
        json::Value listing = hub.listingJSON();
        listing.push_back(json::Value{{"type", "file"}, {"path", path}, {"size", 10}});
        hub.listingReply({200, json::dump(listing), "application/json", {}});
        EXPECT_THROW(client.listing(manifest), OrvaneError) << path;
        EXPECT_EQ(ModelDownload::remoteBytes(client, manifest), std::nullopt) << path;
        try {
            download(manifest);
            ADD_FAILURE() << "downloaded with a hostile listing: " << path;
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error.kind(), OrvaneError::Case::badResponse) << path;
        }
        // The refusal must come before any file is moved into place.
        EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
    }
}

// A full download from the hub's listing with an unpinned manifest. The size and hash come only
// from the listing.
TEST_F(ModelDownloadTest, DownloadsChecksAndMovesEveryFileIntoPlace)
{
    const auto reports = download(hub.manifest(false));
    EXPECT_EQ(read(folder / "encoder.onnx"), encoder);
    EXPECT_EQ(read(folder / "tokens.txt"), tokens);
    EXPECT_FALSE(fs::exists(folder / std::string(ModelFolder::partialFolderName)));
    // The record lets an unpinned manifest be checked before loading.
    const ModelManifest unpinned = hub.manifest(false);
    EXPECT_TRUE(ModelFolder::isComplete(folder, unpinned));
    EXPECT_EQ(ModelFolder::verify(folder, unpinned), std::nullopt);
    // Fractions never reach 1 while running: the meter caps them at 0.99.
    ASSERT_FALSE(reports.empty());
    for (const auto& report : reports) {
        EXPECT_GE(report.fraction, 0.0);
        EXPECT_LE(report.fraction, 0.99);
        EXPECT_TRUE(report.note.has_value()); // a total was known
    }
}

// The listing fails with 503, so no total is known and no report carries a note. The pinned
// manifest supplies the size and hash that the check needs.
TEST_F(ModelDownloadTest, WithoutAListingPinnedFilesStillDownloadWithoutNotes)
{
    hub.listingReply({503, "", "text/plain", {}});
    const auto reports = download(hub.manifest(true));
    EXPECT_EQ(read(folder / "encoder.onnx"), encoder);
    ASSERT_FALSE(reports.empty());
    for (const auto& report : reports) {
        EXPECT_LE(report.fraction, 0.99);
        EXPECT_EQ(report.note, std::nullopt);
    }
    // Unpinned files cannot be checked without a listing: nothing is fetched.
    fs::remove_all(folder);
    EXPECT_THROW(download(hub.manifest(false)), OrvaneError);
    EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
}

TEST_F(ModelDownloadTest, AFileTheHubListsDifferentlyFromItsPinIsRefused)
{
    ModelManifest manifest = hub.manifest(true);
    // A hash pin that disagrees with the hub's listed digest must stop the download before the
    // file lands.
    manifest.files[0].sha256 = std::string(64, 'a');
    EXPECT_THROW(download(manifest), OrvaneError);
    EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
}

TEST_F(ModelDownloadTest, ResumesAfterTheBytesAnEarlierAttemptLeft)
{
    // Plants 100,000 bytes in the .download partial folder, as an interrupted attempt would leave
    // them.
    writeFile(folder / ".download/encoder.onnx", encoder.substr(0, 100'000));
    download(hub.manifest(false));
    EXPECT_EQ(read(folder / "encoder.onnx"), encoder);
    bool ranged = false;
    // Only the last request for encoder.onnx decides, and it must ask for the bytes from offset
    // 100,000 onward.
    for (const auto& request : hub.server().requests())
        if (request.path.ends_with("encoder.onnx"))
            ranged = request.header("Range") == std::optional<std::string>("bytes=100000-");
    EXPECT_TRUE(ranged);
}

TEST_F(ModelDownloadTest, AServerThatIgnoresTheRangeStartsTheFileAgain)
{
    // With ranges ignored, the hub answers 200 with the whole file. The download must start over,
    // or the 100,000 stale 'z' bytes would stay in front of the real contents.
    hub.honourRanges(false);
    writeFile(folder / ".download/encoder.onnx", std::string(100'000, 'z'));
    download(hub.manifest(false));
    EXPECT_EQ(read(folder / "encoder.onnx"), encoder);
}

TEST_F(ModelDownloadTest, ATruncatedFileNeverCountsAsPresentAndTheNextAttemptResumes)
{
    // The hub now sends only 120,000 of the 300,000 bytes, so the short file must fail the check
    // with badResponse and must not be moved into place.
    hub.truncate("encoder.onnx", 120'000);
    try {
        download(hub.manifest(false));
        ADD_FAILURE() << "a truncated file was accepted";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::badResponse);
    }
    EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
    EXPECT_FALSE(ModelFolder::isComplete(folder, hub.manifest(false)));

    // A corrupt partial file is dropped; a later attempt starts it afresh.
    hub.truncate("encoder.onnx", encoder.size());
    // Setting the truncation to the full size serves the whole file again, so this attempt must
    // succeed despite the leftovers of the failed one.
    download(hub.manifest(false));
    EXPECT_EQ(read(folder / "encoder.onnx"), encoder);
}

TEST_F(ModelDownloadTest, AFailedFetchKeepsWhatArrivedAndReportsTheServer)
{
    // Every file request gets 503. The error must carry the server case and that status, and no
    // file may be moved into place.
    hub.failFiles(503);
    try {
        download(hub.manifest(false));
        ADD_FAILURE() << "no error";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::server);
        EXPECT_EQ(error.status(), 503);
    }
    EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
}

TEST_F(ModelDownloadTest, AnswerLongerThanExpectedIsCutOff)
{
    ModelManifest manifest = hub.manifest(true);
    // The manifest was taken before this, so its pins describe the original encoder while the hub
    // now serves extra bytes. With the listing failing, only the pinned size can catch the longer
    // answer.
    hub.add("encoder.onnx", encoder + "trailing bytes the listing did not promise");
    hub.listingReply({503, "", "text/plain", {}});
    EXPECT_THROW(download(manifest), OrvaneError);
    EXPECT_FALSE(fs::exists(folder / "encoder.onnx"));
}

TEST_F(ModelDownloadTest, AFileAlreadyInPlaceIsNotFetchedAgain)
{
    download(hub.manifest(false));
    // A second download of a complete folder may cost exactly one request, the listing.
    const auto before = hub.server().requestCount();
    download(hub.manifest(false));
    // Only the listing was asked again.
    EXPECT_EQ(hub.server().requestCount(), before + 1);
}

TEST_F(ModelDownloadTest, SmallFilesAreCheckedByTheirGitBlobId)
{
    // Drops the tokens entry's lfs block, leaving only oid, so the file can be checked by its git
    // blob id alone. A wrong id must block it.
    json::Value listing = hub.listingJSON();
    for (auto& entry : listing) {
        if (entry["path"] == "tokens.txt") {
            entry.erase("lfs");
            entry["oid"] = "0123456789012345678901234567890123456789"; // not the file's id
        }
    }
    hub.listingReply({200, json::dump(listing), "application/json", {}});
    EXPECT_THROW(download(hub.manifest(false)), OrvaneError);
    EXPECT_FALSE(fs::exists(folder / "tokens.txt"));

    // A copy of tokens written only so gitBlobID can compute the correct id for the second
    // listing.
    const auto partial = folder / "check.txt";
    writeFile(partial, tokens);
    for (auto& entry : listing)
        if (entry["path"] == "tokens.txt")
            entry["oid"] = ModelFolder::gitBlobID(partial);
    hub.listingReply({200, json::dump(listing), "application/json", {}});
    // After the git check passes, the download records a sha256, so verify works later with an
    // unpinned manifest.
    download(hub.manifest(false));
    EXPECT_EQ(read(folder / "tokens.txt"), tokens);
    // The record carries the sha256 computed after the git check.
    EXPECT_EQ(ModelFolder::verify(folder, hub.manifest(false)), std::nullopt);
}

TEST(DownloadMeter, FractionIsCappedAndPartialFilesCountFromTheFirstRound)
{
    test::TempFolder temp;
    // 400 bytes in the partial folder with a total of 1,000 give a first fraction of 0.4.
    writeFile(temp / "v/.download/model.bin", std::string(400, 'x'));
    ManualClock clock;
    DownloadMeter meter(temp / "v", 1000, "v");
    auto first = meter.poll(clock.now());
    EXPECT_DOUBLE_EQ(first.fraction, 0.4);
    // Adds 2,000 bytes in place, so 2,400 of 1,000 bytes exist and the fraction is capped at 0.99.
    writeFile(temp / "v/model.bin", std::string(2000, 'x'));
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(meter.poll(clock.now()).fraction, 0.99);

    // A total of zero gives a fraction of 0 instead of dividing by zero.
    DownloadMeter noTotal(temp / "v", 0, "v");
    EXPECT_EQ(noTotal.poll(clock.now()).fraction, 0.0);
}

TEST(DownloadMeter, OneWarningPerStall)
{
    LogCapture log;
    test::TempFolder temp;
    writeFile(temp / "v/a", std::string(10, 'x'));
    ManualClock clock;
    // 10 of 100 bytes present, and the folder never grows during the first loop.
    DownloadMeter meter(temp / "v", 100, "small-variant");
    meter.poll(clock.now());
    // 200 polls half a second apart make 100 seconds without growth. The warning appears once,
    // after 60 seconds, and is not repeated.
    for (int i = 0; i < 200; ++i) { // 100 s without growth
        clock.advance(0.5);
        meter.poll(clock.now());
    }
    // After the warning, the note switches from the byte count to the stalled message.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "Скачивание small-variant стоит 60 с: 10 из 100 байт");
    EXPECT_EQ(meter.poll(clock.now()).note, "Скачивание остановилось — проверь интернет. Продолжится с того же места");

    // Five new bytes count as growth, which ends the stall and brings back a note with the byte
    // count.
    writeFile(temp / "v/b", std::string(5, 'x')); // growth, then a second stall
    clock.advance(0.5);
    EXPECT_NE(meter.poll(clock.now()).note->find("из"), std::string::npos);
    // 121 half-second polls are 60.5 seconds, just past the threshold, so exactly one more warning
    // is logged, now counting 15 bytes.
    for (int i = 0; i < 121; ++i) {
        clock.advance(0.5);
        meter.poll(clock.now());
    }
    ASSERT_EQ(log.warnings().size(), 2u);
    EXPECT_EQ(log.warnings()[1], "Скачивание small-variant стоит 60 с: 15 из 100 байт");
}

} // namespace
} // namespace orvane
