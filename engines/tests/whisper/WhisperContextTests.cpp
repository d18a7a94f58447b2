/*
 * Checks that the runtime reports the expected release, and that loading an absent file, a file of
 * non-model bytes or a folder throws modelNotInstalled instead of crashing.
 */
#include "engines/whisper/WhisperContext.h"

#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orvane::whisper {
namespace {

TEST(WhisperContext, RuntimeIsThePinnedRelease)
{
    EXPECT_EQ(WhisperContext::runtimeVersion(), "1.9.1");
}

TEST(WhisperContext, MissingOrDamagedModelIsNotInstalledNotACrash)
{
    test::TempFolder folder;
    const auto garbage = folder.path() / "garbage.bin";
    {
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            out.put(char(i * 37));
        }
    }
    // A load that returns counts as a failure; each path must throw OrvaneError of kind
    // modelNotInstalled.
    for (const auto& path : {folder.path() / "absent.bin", garbage, folder.path()}) {
        try {
            WhisperContext::load(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const OrvaneError& e) {
            EXPECT_EQ(e.kind(), OrvaneError::Case::modelNotInstalled) << path;
        }
    }
}

} // namespace
} // namespace orvane::whisper
