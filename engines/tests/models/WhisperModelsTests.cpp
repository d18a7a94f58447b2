/*
 * Checks the Whisper model catalog and storage helpers: which single ggml file each engine ID maps
 * to, where model folders sit under XDG_DATA_HOME, that deleting by an unknown ID throws and
 * leaves other models alone, and that a model counts as downloaded only after a checked download
 * and stops counting once its file is cut short. Each test that touches the disk creates a
 * DataHome first, so its XDG_DATA_HOME points at a fresh temporary folder, and the expected paths
 * are built from that folder's path.
 */
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/ParakeetModels.h"
#include "engines/models/WhisperModels.h"
#include "engines/tests/models/ModelTestHub.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Points the user's data folder at a temporary folder while it lives.
class DataHome {
public:
    // The TempFolder member is built before this body runs, so its path already exists when setenv
    // points the variable at it; any earlier value is saved first so the destructor can put it
    // back.
    DataHome()
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            previous_ = old;
        ::setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
    }
    // Restores the saved value, or removes the variable when none was set, so later tests in the
    // same process see the environment as it was; temp_ is destroyed only after this body has run.
    ~DataHome()
    {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    const fs::path& path() const { return temp_.path(); }

private:
    test::TempFolder temp_;
    // Empty when XDG_DATA_HOME was unset at construction, which tells the destructor to unset
    // rather than restore.
    std::optional<std::string> previous_;
};

TEST(WhisperModels, EachCatalogRowHasItsGgmlFile)
{
    struct Case {
        std::string_view engineID;
        const char* variant;
        const char* file;
    };
    // Each row ties an engine ID to its variant folder name and the one file that variant needs,
    // and every row's manifest must report isSafe().
    const Case cases[] = {
        {EngineID::whisperTurboCompact, "openai_whisper-large-v3-v20240930_turbo_632MB",
            "ggml-large-v3-turbo-q5_0.bin"},
        {EngineID::whisperTurbo, "openai_whisper-large-v3-v20240930_turbo", "ggml-large-v3-turbo.bin"},
        {EngineID::whisperSmall, "openai_whisper-small", "ggml-small-q8_0.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhisperModels::variant(c.engineID), c.variant);
        EXPECT_EQ(WhisperModels::requiredFiles(c.variant), std::vector<std::string>{c.file});
        EXPECT_TRUE(WhisperModels::manifest(c.variant).isSafe());
    }
    // An unknown engine ID maps to the empty variant, and the empty variant requires no files, so
    // chaining the two lookups gives an empty list rather than throwing.
    EXPECT_EQ(WhisperModels::variant("local.whisper.unknown"), "");
    EXPECT_TRUE(WhisperModels::requiredFiles("").empty());
}

TEST(WhisperModels, FoldersLieInTheUsersDataFolder)
{
    DataHome home;
    EXPECT_EQ(WhisperModels::baseFolder(), home.path() / "Orvane/Models/whisper");
    EXPECT_EQ(WhisperModels::repoFolder(), home.path() / "Orvane/Models/whisper/models/ggerganov/whisper.cpp");
    EXPECT_EQ(WhisperModels::modelFolder("openai_whisper-small"), WhisperModels::repoFolder() / "openai_whisper-small");
    // An empty variant resolves to the repository folder itself, the folder the next test expects
    // to survive a delete by an unknown engine ID.
    EXPECT_EQ(WhisperModels::modelFolder(""), WhisperModels::repoFolder());
    // Parakeet shares the same data root but sits under its own engine and repository path.
    EXPECT_EQ(ParakeetModels::modelFolder(),
        home.path() / "Orvane/Models/parakeet/models/csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
}

TEST(WhisperModels, AnUnknownEngineNeverDeletesTheModelsFolder)
{
    DataHome home;
    const fs::path kept = WhisperModels::modelFolder("openai_whisper-small") / "ggml-small-q8_0.bin";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "model";
    // The unknown ID throws OrvaneError and the neighbouring variant's file is still there
    // afterwards.
    EXPECT_THROW(WhisperModels::deleteModel("local.whisper.unknown"), OrvaneError);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(WhisperModels::isDownloaded("local.whisper.unknown"));
    // Never downloaded: the file system's error.
    EXPECT_THROW(WhisperModels::deleteModel(EngineID::whisperTurbo), OrvaneError);
    // Deleting a downloaded variant removes only its own folder; the repository folder shared by
    // all variants stays.
    WhisperModels::deleteModel(EngineID::whisperSmall);
    EXPECT_FALSE(fs::exists(kept.parent_path()));
    EXPECT_TRUE(fs::exists(WhisperModels::repoFolder()));
}

TEST(WhisperModels, DownloadedOnlyAfterACheckedDownloadAndNotWhenTruncated)
{
    DataHome home;
    test::ModelTestHub hub("ggerganov/whisper.cpp");
    const std::string contents(4096, 'w');
    hub.add("ggml-small-q8_0.bin", contents);
    const fs::path file = WhisperModels::modelFolder("openai_whisper-small") / "ggml-small-q8_0.bin";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << contents; // put there by hand: nothing vouches for it
    // A file with the right contents written by hand still reads as not downloaded; only
    // download() makes it count.
    EXPECT_FALSE(WhisperModels::isDownloaded(EngineID::whisperSmall));

    HubClient client(hub.endpoint());
    // The hub reports the size of the variant's one file: 4096 bytes.
    EXPECT_EQ(WhisperModels::remoteBytes("openai_whisper-small", client), 4096);
    WhisperModels::download(EngineID::whisperSmall, client, {}, {});
    EXPECT_TRUE(WhisperModels::isDownloaded(EngineID::whisperSmall));
    EXPECT_EQ(WhisperModels::location(EngineID::whisperSmall).problem(), std::nullopt);

    // Cutting the file from 4096 to 1000 bytes makes both isDownloaded and location().problem()
    // report it, so the check looks at the file as it is now.
    fs::resize_file(file, 1000);
    EXPECT_FALSE(WhisperModels::isDownloaded(EngineID::whisperSmall));
    EXPECT_NE(WhisperModels::location(EngineID::whisperSmall).problem(), std::nullopt);
}

} // namespace
} // namespace orvane
