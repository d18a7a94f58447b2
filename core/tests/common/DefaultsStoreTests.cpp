/*
 * Tests the JSON file behind DefaultsStore and the XDG path rules that locate it. set and remove
 * write through to the file and report whether the write worked, and typed getters return nothing
 * when the stored type differs. A damaged file is copied aside and the store starts empty, and a
 * store built without a path only holds values in memory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(DefaultsStore, ValuesSurviveAReopenAndTypedReadsCheckTheType)
{
    test::TempFolder folder;
    const auto file = folder / "orvane" / "defaults.json";
    {
        DefaultsStore store(file);
        EXPECT_FALSE(store.loadProblem());
        EXPECT_TRUE(store.set("orvane.savedInputVolume", json::Value{{"uid", "mic"}, {"volume", 0.5}}));
        EXPECT_TRUE(store.set("orvane.flag", true));
        EXPECT_TRUE(store.set("orvane.count", 3));
        EXPECT_TRUE(store.set("orvane.name", "Ёлка"));
        // Removing a key that was never set still counts as a successful write.
        EXPECT_TRUE(store.remove("orvane.missing"));
    }
    DefaultsStore reopened(file);
    EXPECT_EQ(reopened.boolean("orvane.flag"), true);
    EXPECT_EQ(reopened.integer("orvane.count"), 3);
    EXPECT_EQ(reopened.number("orvane.count"), 3.0);
    EXPECT_EQ(reopened.string("orvane.name"), "Ёлка");
    EXPECT_EQ(reopened.value("orvane.savedInputVolume"), (json::Value{{"uid", "mic"}, {"volume", 0.5}}));
    EXPECT_FALSE(reopened.string("orvane.flag")) << "a value of another type reads as absent";
    EXPECT_FALSE(reopened.boolean("orvane.none"));

    EXPECT_TRUE(reopened.remove("orvane.flag"));
    // A fresh store reading the same file proves the removal reached the disk, not just memory.
    EXPECT_FALSE(DefaultsStore(file).contains("orvane.flag"));

    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner's read and write bits may be set on the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the store is private to the user";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "defaults.json") << "no temporary file is left behind";
}

TEST(DefaultsStore, ADamagedFileIsKeptAsideAndReported)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // One text is broken JSON and the other is valid JSON whose top level is not an object; both
    // must count as damaged.
    const Case cases[] = {{"not JSON", "{\"orvane.flag\": tru"}, {"not an object", "[1, 2, 3]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const auto file = folder / "defaults.json";
        std::ofstream(file) << c.text;
        DefaultsStore store(file);
        ASSERT_TRUE(store.loadProblem());
        ASSERT_TRUE(store.damagedCopy());
        EXPECT_EQ(readFile(*store.damagedCopy()), c.text) << "the damaged text is kept, byte for byte";
        EXPECT_FALSE(store.contains("orvane.flag"));
        EXPECT_TRUE(store.set("orvane.flag", false));
        EXPECT_EQ(readFile(*store.damagedCopy()), c.text) << "writing the new store never touches the copy";
    }
}

TEST(DefaultsStore, AnUnwritableFolderReportsFailureButKeepsTheValue)
{
    test::TempFolder folder;
    const auto blocker = folder / "blocker";
    // A regular file sits where the store's folder should go, so creating the folder and writing
    // the file both fail.
    std::ofstream(blocker) << "a file where the folder should be";
    DefaultsStore store(blocker / "defaults.json");
    EXPECT_FALSE(store.set("orvane.flag", true));
    EXPECT_EQ(store.boolean("orvane.flag"), true);
}

TEST(DefaultsStore, InMemoryStoreWritesNothing)
{
    DefaultsStore store;
    EXPECT_TRUE(store.set("k", 1));
    EXPECT_TRUE(store.file().empty());
    EXPECT_EQ(store.snapshot(), (json::Value{{"k", 1}}));
}

// An XDG variable is used only when set to an absolute path; a relative or empty value falls back
// to .config under the home folder. The test saves and restores XDG_CONFIG_HOME so the rest of the
// process sees the old environment.
TEST(XdgPaths, VariablesWinOnlyWhenAbsolute)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/orvane-config", 1);
    EXPECT_EQ(XdgPaths::defaultsFile(), "/tmp/orvane-config/orvane/defaults.json");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(XdgPaths::configHome(), XdgPaths::home() / ".config");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(XdgPaths::configHome(), XdgPaths::home() / ".config");
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    setenv("XDG_DATA_HOME", "/d", 1);
    setenv("XDG_STATE_HOME", "/s", 1);
    EXPECT_EQ(XdgPaths::supportFolder(), "/d/Orvane");
    EXPECT_EQ(XdgPaths::logFolder(), "/s/Orvane");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
}
