/*
 * Tests ModelFolder's checks on a variant folder that the fixture fills with a 5,000-byte encoder
 * and a tokens file in a subfolder. isComplete looks only at presence and sizes, while verify also
 * hashes and returns a readable problem, or nothing when all is well. Unpinned manifests can be
 * checked only through a record written by writeRecord. Also covers the hash helpers, bytesBelow
 * and removeVariant.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/ModelFolder.h"
#include "engines/tests/models/ModelTestHub.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

class ModelFolderTest : public ::testing::Test {
protected:
    ModelFolderTest()
    {
        writeFile(folder / "encoder.onnx", encoder);
        writeFile(folder / "sub/tokens.txt", tokens);
    }

    // A manifest pinning both fixture files to their true sizes and SHA-256 digests, so verify
    // passes until a test changes a file.
    ModelManifest pinned() const
    {
        return ModelManifest{"owner/name", "main", "",
            {{"encoder.onnx", static_cast<std::int64_t>(encoder.size()), test::ModelTestHub::sha256Of(encoder)},
                {"sub/tokens.txt", static_cast<std::int64_t>(tokens.size()), test::ModelTestHub::sha256Of(tokens)}}};
    }

    test::TempFolder temp;
    fs::path folder = temp / "variant";
    std::string encoder = std::string(5000, 'e');
    std::string tokens = "a 0\nb 1\n<blk> 2\n";
};

TEST_F(ModelFolderTest, CompleteOnlyWhenEveryFileHasItsExpectedSize)
{
    EXPECT_TRUE(ModelFolder::isComplete(folder, pinned()));
    EXPECT_EQ(ModelFolder::verify(folder, pinned()), std::nullopt);

    // The file is cut to 100 bytes, so its size mismatch fails both checks.
    writeFile(folder / "encoder.onnx", encoder.substr(0, 100)); // truncated
    EXPECT_FALSE(ModelFolder::isComplete(folder, pinned()));
    EXPECT_NE(ModelFolder::verify(folder, pinned()), std::nullopt);

    // A missing file is reported by name.
    fs::remove(folder / "encoder.onnx");
    EXPECT_FALSE(ModelFolder::isComplete(folder, pinned()));
    EXPECT_EQ(ModelFolder::verify(folder, pinned()), "нет файла encoder.onnx");
}

TEST_F(ModelFolderTest, SameSizeButOtherContentsFailsTheHashCheck)
{
    // Same 5,000 bytes, all 'x': isComplete still passes, and only verify's hash comparison
    // reports the file as damaged.
    writeFile(folder / "encoder.onnx", std::string(encoder.size(), 'x'));
    EXPECT_TRUE(ModelFolder::isComplete(folder, pinned())); // sizes alone cannot tell
    const auto problem = ModelFolder::verify(folder, pinned());
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("повреждён"), std::string::npos);
}

TEST_F(ModelFolderTest, UnpinnedFilesNeedTheRecordOfACheckedDownload)
{
    // Without sizes or hashes there is nothing to compare, so both checks fail until a record
    // exists.
    ModelManifest unpinned{"owner/name", "main", "", {{"encoder.onnx", {}, {}}, {"sub/tokens.txt", {}, {}}}};
    EXPECT_FALSE(ModelFolder::isComplete(folder, unpinned));
    EXPECT_EQ(ModelFolder::verify(folder, unpinned), "нечем проверить файл encoder.onnx");

    // The record round-trips the pinned entries, and the unpinned manifest is then checked against
    // them.
    ModelFolder::writeRecord(folder, pinned().files);
    EXPECT_EQ(ModelFolder::readRecord(folder), pinned().files);
    EXPECT_TRUE(ModelFolder::isComplete(folder, unpinned));
    EXPECT_EQ(ModelFolder::verify(folder, unpinned), std::nullopt);

    // An unreadable record reads as empty, which puts the folder back to incomplete.
    writeFile(folder / std::string(ModelFolder::recordName), "{not json");
    EXPECT_TRUE(ModelFolder::readRecord(folder).empty());
    EXPECT_FALSE(ModelFolder::isComplete(folder, unpinned));
}

TEST_F(ModelFolderTest, ARecordNamingAClimbingPathIsIgnored)
{
    // A record entry that climbs out of the folder makes readRecord return nothing, rather than
    // keep the other fields.
    writeFile(folder / std::string(ModelFolder::recordName),
        R"({"files":[{"path":"../../etc/passwd","size":1,"sha256":")" + std::string(64, 'a') + R"("}]})");
    EXPECT_TRUE(ModelFolder::readRecord(folder).empty());
}

TEST_F(ModelFolderTest, HashesAndBytesBelowAFolder)
{
    EXPECT_EQ(ModelFolder::sha256(folder / "sub/tokens.txt"), test::ModelTestHub::sha256Of(tokens));
    // As `git hash-object` gives it for "hello\n".
    writeFile(temp / "hello.txt", "hello\n");
    EXPECT_EQ(ModelFolder::gitBlobID(temp / "hello.txt"), "ce013625030ba8dba906f756967f9e9ca394464a");
    // bytesBelow counts everything below the folder, including the partial folder: 5,000 + 16 + 7
    // = 5,023 bytes.
    writeFile(folder / ".download/part", std::string(7, 'p'));
    EXPECT_EQ(ModelFolder::bytesBelow(folder), static_cast<std::int64_t>(encoder.size() + tokens.size() + 7));
    // A missing folder counts as zero bytes, while hashing a missing file throws.
    EXPECT_EQ(ModelFolder::bytesBelow(temp / "missing"), 0);
    EXPECT_THROW(ModelFolder::sha256(temp / "missing"), OrvaneError);
}

TEST_F(ModelFolderTest, RemovingAVariantNeverRemovesItsParent)
{
    writeFile(temp / "other/keep.bin", "keep");
    // Empty, dot, parent, climbing and nested variant names are all refused, and neither the
    // sibling folder nor the variant itself is touched.
    for (const char* variant : {"", ".", "..", "../other", "a/b"}) {
        EXPECT_THROW(ModelFolder::removeVariant(temp.path(), variant), OrvaneError) << variant;
        EXPECT_TRUE(fs::exists(temp / "other/keep.bin")) << variant;
        EXPECT_TRUE(fs::exists(folder / "encoder.onnx")) << variant;
    }
    // Removing a variant that does not exist is an error, not a silent success.
    EXPECT_THROW(ModelFolder::removeVariant(temp.path(), "never-downloaded"), OrvaneError);
    ModelFolder::removeVariant(temp.path(), "variant");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(temp / "other/keep.bin"));
}

} // namespace
} // namespace orvane
