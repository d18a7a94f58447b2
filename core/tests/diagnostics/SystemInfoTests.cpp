/*
 * Checks the machine report and the folder listing. SystemInfo::collect returns a key-to-text map
 * whose values match the accessors tested one by one. The pure helpers get fixed inputs, so their
 * rules hold on any host. FileInventory::list walks a folder, skips hidden entries and returns a
 * total line followed by at most a given number of file lines.
 */
#include "core/diagnostics/FileInventory.h"
#include "core/diagnostics/SystemInfo.h"
#include "core/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SystemInfo, DescribesTheMachineInEightKeys)
{
    const auto info = SystemInfo::collect();
    const std::vector<std::string> keys{
        "app_path", "app_version", "chip", "cpu_cores", "free_disk_gb", "macos", "model", "ram_gb"};
    std::vector<std::string> seen;
    for (const auto& [key, value] : info) {
        seen.push_back(key);
        EXPECT_FALSE(value.empty()) << key;
    }
    // Iteration yields the keys in alphabetical order, so this one comparison rules out missing,
    // extra or renamed keys.
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(info.at("chip"), SystemInfo::chip());
    EXPECT_EQ(info.at("ram_gb"), SystemInfo::ramGB());
    EXPECT_GE(std::stoi(info.at("cpu_cores")), 1);
    // These three expectations depend on the host: a Linux machine, a binary outside /usr and
    // /opt, and no build number.
    EXPECT_EQ(info.at("app_path"), "other"); // a test binary in a build folder
    EXPECT_NE(info.at("macos").find("Linux"), std::string::npos);
    EXPECT_EQ(info.at("app_version"), "0.1 (?)");
}

TEST(SystemInfo, PureRules)
{
    // 17,179,869,184 bytes is exactly 16 × 2^30; one byte less gives 15, so gibibytes are
    // truncated, never rounded up.
    EXPECT_EQ(SystemInfo::ramGBFrom(17'179'869'184ULL), "16");
    EXPECT_EQ(SystemInfo::ramGBFrom(17'179'869'183ULL), "15");
    EXPECT_EQ(SystemInfo::freeDiskGBFrom(25'400'000'000ULL), "25");
    EXPECT_EQ(SystemInfo::freeDiskGBFrom(std::nullopt), "?");
    EXPECT_EQ(SystemInfo::appVersion("1.2", std::nullopt), "1.2 (?)");
    EXPECT_EQ(SystemInfo::appVersion(std::nullopt, "7"), "? (7)");
    // Only the /usr and /opt prefixes are named; every other location, a build folder or a home
    // folder alike, becomes other.
    EXPECT_EQ(SystemInfo::appPathWord("/usr/bin/orvane"), "/usr");
    EXPECT_EQ(SystemInfo::appPathWord("/opt/orvane/orvane"), "/opt");
    EXPECT_EQ(SystemInfo::appPathWord("/work/build/app/orvane"), "other");
    EXPECT_EQ(SystemInfo::appPathWord("/home/ann/orvane"), "other");
    EXPECT_EQ(SystemInfo::textBeforeZero(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(SystemInfo::textBeforeZero(std::string("\0x", 2)), "");
    // A byte that is not valid UTF-8 (0xFF here) becomes U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(SystemInfo::textBeforeZero("a\xFF"
                                         "b"),
        "a\xEF\xBF\xBD"
        "b");
    EXPECT_EQ(SystemInfo::osReleaseValue("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "PRETTY_NAME"),
        "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(SystemInfo::osReleaseValue("NAME=x\n", "PRETTY_NAME"), std::nullopt);
}

// Creates missing parent folders first, then writes exactly size bytes.
void writeBytes(const std::filesystem::path& file, std::size_t size)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
}

TEST(FileInventory, CountsEveryFileListsUpToTheLimitAndSkipsHiddenOnes)
{
    test::TempFolder folder;
    writeBytes(folder / "a.bin", 500);
    writeBytes(folder / "sub" / "b.bin", 2048);
    writeBytes(folder / "c.bin", 5'000'000);
    writeBytes(folder / ".hidden", 10'000'000);
    writeBytes(folder / ".cache" / "inside.bin", 10'000'000);
    const std::string text = FileInventory::list(folder.path(), 2);
    const auto newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // The three visible files total 5,002,548 bytes, 4.77 MiB shown as 4. The 20,000,000 bytes
    // under hidden names are not counted.
    EXPECT_EQ(text.substr(0, newline), "всего 4 МБ, файлов 3");
    const std::string body = text.substr(newline + 1);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 1); // two lines, none after the last
    // Only two of the three files are listed, in the order of the walk.
    int listed = 0;
    // Sizes are whole KiB, truncated: 500 bytes gives 0 and 5,000,000 gives 4882. A nested file
    // appears under its slash-separated relative path.
    for (const char* line : {"a.bin 0 КБ", "sub/b.bin 2 КБ", "c.bin 4882 КБ"})
        listed += body.find(line) != std::string::npos;
    EXPECT_EQ(listed, 2);
    const std::string all = FileInventory::list(folder.path(), 10);
    for (const char* line : {"a.bin 0 КБ", "sub/b.bin 2 КБ", "c.bin 4882 КБ"})
        EXPECT_NE(all.find(line), std::string::npos) << line;
    EXPECT_EQ(all.find("hidden"), std::string::npos);
    EXPECT_EQ(all.find("inside"), std::string::npos);
}

TEST(FileInventory, EmptyAndMissingFolders)
{
    test::TempFolder folder;
    // An empty folder still gives the total line with its newline; a missing folder gives only a
    // fixed word with no newline.
    EXPECT_EQ(FileInventory::list(folder.path(), 5), "всего 0 МБ, файлов 0\n");
    EXPECT_EQ(FileInventory::list(folder / "missing", 5), "нет папки");
}

} // namespace
} // namespace orvane
