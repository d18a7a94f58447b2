/*
 * Table-driven checks of the ModelPaths predicates and of ModelManifest::isSafe. Each case states
 * whether a path must pass as a single safe name and as a safe relative path. The checks that
 * follow cover staysInside, inside, repository ids, hash formats and manifest safety.
 */
#include <gtest/gtest.h>

#include "engines/models/ModelManifest.h"
#include "engines/models/ModelPaths.h"

namespace orvane {
namespace {

TEST(ModelPaths, NamesAndRelativePathsThatCannotLeaveTheirFolder)
{
    // name is the expected isSafeName result and relative the expected isSafeRelativePath result
    // for path.
    struct Case {
        const char* path;
        bool name;
        bool relative;
    };
    // Only a single plain component passes both. Nested paths pass only as relative paths. Empty,
    // dot, climbing, absolute, doubled-slash, trailing-slash, backslash and line-break paths fail
    // both, as does .download, the partial-download folder name used by the download tests.
    const Case cases[] = {
        {"ggml-small.bin", true, true},
        {"weights/weight.bin", false, true},
        {"a/b/c.onnx", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../escape", false, false},
        {"a/../../b", false, false},
        {"a/./b", false, false},
        {"/etc/passwd", false, false},
        {"a//b", false, false},
        {"a/", false, false},
        {".download", false, false},
        {"a\\..\\b", false, false},
        {"line\nbreak", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelPaths::isSafeName(c.path), c.name) << c.path;
        EXPECT_EQ(ModelPaths::isSafeRelativePath(c.path), c.relative) << c.path;
    }
    // staysInside accepts dot-prefixed names that isSafeRelativePath refuses, but still rejects
    // empty, absolute, climbing, doubled-slash, ./ and backslashed paths.
    EXPECT_TRUE(ModelPaths::staysInside(".gitattributes"));
    EXPECT_TRUE(ModelPaths::staysInside("folder/.hidden"));
    for (const char* hostile : {"", "/abs", "../x", "a/../../b", "a//b", "./a", "a\\b"})
        EXPECT_FALSE(ModelPaths::staysInside(hostile)) << hostile;
    // inside returns an empty path for a climbing path, and the joined path otherwise.
    EXPECT_TRUE(ModelPaths::inside("/models", "../x").empty());
    EXPECT_EQ(ModelPaths::inside("/models", "a/b"), std::filesystem::path("/models/a/b"));
}

TEST(ModelPaths, RepositoryIdsAndHashes)
{
    // A repository id must be exactly owner/name. SHA-256 must be 64 lowercase hex characters, and
    // SHA-1 is 40.
    EXPECT_TRUE(ModelPaths::isRepositoryID("ggerganov/whisper.cpp"));
    EXPECT_FALSE(ModelPaths::isRepositoryID("whisper.cpp"));
    EXPECT_FALSE(ModelPaths::isRepositoryID("a/b/c"));
    EXPECT_FALSE(ModelPaths::isRepositoryID("../b"));
    EXPECT_TRUE(ModelPaths::isSHA256(std::string(64, 'a')));
    EXPECT_FALSE(ModelPaths::isSHA256(std::string(64, 'A')));
    EXPECT_FALSE(ModelPaths::isSHA256(std::string(63, 'a')));
    EXPECT_TRUE(ModelPaths::isSHA1(std::string(40, '0')));
}

TEST(ModelManifest, IsSafeOnlyWithPlainNamesAndWellFormedHashes)
{
    // Safety needs at least one file, only safe relative paths, well-formed pinned hashes and a
    // valid repository id.
    ModelManifest m{"owner/name", "main", "", {{"model.bin", 10, std::string(64, 'f')}}};
    EXPECT_TRUE(m.isSafe());
    auto noFiles = m;
    noFiles.files.clear();
    EXPECT_FALSE(noFiles.isSafe());
    auto climbing = m;
    climbing.files[0].path = "../model.bin";
    EXPECT_FALSE(climbing.isSafe());
    auto badHash = m;
    badHash.files[0].sha256 = "xyz";
    EXPECT_FALSE(badHash.isSafe());
    auto badRepository = m;
    badRepository.repository = "/etc";
    EXPECT_FALSE(badRepository.isSafe());
    ASSERT_NE(m.file("model.bin"), nullptr);
    EXPECT_EQ(m.file("other"), nullptr);
}

} // namespace
} // namespace orvane
