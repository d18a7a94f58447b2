/*
 * Checks the snapshot mode: how its options are read from the command line, the fixed list of 36
 * picture names, and the demonstration data. It then runs the built program as a separate process
 * on Qt's offscreen platform. Each picture's size is taken from its PNG header, settings pages are
 * checked for drawn content by counting pixels unlike the dominant colour, and file times confirm
 * the listed write order. The user's settings and history must stay untouched. A picture that
 * cannot be written must be reported while the others are still written.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>

#include "app/snapshots/SnapshotDemo.h"
#include "app/snapshots/Snapshots.h"
#include "app/tests/tools/ToolProcess.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(SnapshotOptionsTest, TheFolderTheLookAndTheHeightAreReadFromTheArguments)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Snapshots::Options> expected;
    };
    // Without "--snapshot" and a folder after it there are no options. The height defaults to 640,
    // and dark mode is off unless "--dark" appears anywhere. The first "--snapshot" and the first
    // "--height" win, and a missing or non-numeric height keeps 640.
    const std::vector<Case> cases{
        {{"orvane"}, std::nullopt},
        {{"orvane", "--snapshot"}, std::nullopt},
        {{"orvane", "--snapshot", "out"}, Snapshots::Options{"out", false, 640}},
        {{"orvane", "--dark", "--snapshot", "out"}, Snapshots::Options{"out", true, 640}},
        {{"orvane", "--snapshot", "a", "--snapshot", "b"}, Snapshots::Options{"a", false, 640}},
        {{"orvane", "--snapshot", "out", "--height", "720"}, Snapshots::Options{"out", false, 720}},
        {{"orvane", "--snapshot", "out", "--height", "высота"}, Snapshots::Options{"out", false, 640}},
        {{"orvane", "--snapshot", "out", "--height"}, Snapshots::Options{"out", false, 640}},
        {{"orvane", "--snapshot", "out", "--height", "700", "--height", "800"}, Snapshots::Options{"out", false, 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Snapshots::options(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
}

TEST(SnapshotOptionsTest, ThirtySixPicturesInTheirOrder)
{
    // Index 0 through 6 are the settings sections, 10 through 14 the onboarding steps, 15 the
    // history window, and 16 through 35 the overlay states.
    const auto names = Snapshots::fileNames();
    ASSERT_EQ(names.size(), 36u);
    const std::vector<std::pair<std::size_t, std::string>> expected{{0, "settings-general.png"},
        {6, "settings-about.png"}, {7, "settings-models-text.png"}, {8, "settings-search.png"},
        {9, "settings-prompt.png"}, {10, "onboarding-0.png"}, {14, "onboarding-4.png"}, {15, "history.png"},
        {16, "overlay-recording.png"}, {17, "overlay-recording-pencil.png"}, {18, "overlay-recording-paused.png"},
        {35, "overlay-pending-pencil.png"}};
    for (const auto& [index, name] : expected)
        EXPECT_EQ(names[index], name) << index;
}

TEST(SnapshotDemoTest, TheDemonstrationDataIsTheOneDescribed)
{
    const AppSettings settings = SnapshotDemo::settings();
    EXPECT_TRUE(settings.general.onboardingCompleted);
    ASSERT_EQ(settings.text.dictionary.groups.size(), 2u);
    EXPECT_EQ(settings.text.dictionary.groups[0].name, "Испания");
    EXPECT_EQ(settings.text.dictionary.entries.size(), 6u);
    ASSERT_EQ(settings.audio.micPriority.size(), 2u);
    EXPECT_TRUE(settings.audio.micPriority[1].isBluetooth);
    const Mode* email = nullptr;
    for (const Mode& mode : settings.modes.list)
        if (mode.id == Mode::emailID())
            email = &mode;
    ASSERT_NE(email, nullptr);
    ASSERT_TRUE(email->examples);
    EXPECT_EQ(email->examples->size(), 2u);

    // The dates are offsets from the time passed in: the first record is 180 before it and the
    // last 93600 before it, so a fixed value gives exact dates.
    const auto records = SnapshotDemo::history(1000000);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].date, 1000000 - 180);
    EXPECT_EQ(records[3].date, 1000000 - 93600);
    EXPECT_FALSE(records[2].inserted);
    ASSERT_TRUE(records[1].versions);
    EXPECT_EQ(records[1].versions->size(), 1u);
    EXPECT_EQ(records[1].modeID, Mode::emailID());
    // Ten pill states; their pictures, with or without the pencil variant, fill the overlay names
    // after history.
    EXPECT_EQ(SnapshotDemo::pillStates().size(), 10u);
}

// Width and height from a PNG's header; none when it is no PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails the read and counts as no PNG.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return std::nullopt;
    const std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature.begin(), signature.end(), head.begin()))
        return std::nullopt;
    // The PNG layout puts the 8-byte signature, then the first chunk's length and its "IHDR" type,
    // so the big-endian width starts at byte 16 and the height at byte 20.
    const auto number = [&head](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return std::make_pair(number(16), number(20));
}

// The share of a settings picture's page area, below the section's title,
// that differs from the page's background: 0 for a section drawn empty.
double pageInk(const fs::path& file)
{
    const QImage picture(QString::fromStdString(file.string()));
    if (picture.isNull())
        return 0;
    // Right of the sidebar, below the title bar and the page's heading.
    const QRect page = QRect(240, 100, picture.width() - 250, picture.height() - 120).intersected(picture.rect());
    std::map<QRgb, int> colours;
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            ++colours[picture.pixel(x, y)];
    // The most frequent colour in the region is taken as the page's background.
    const QColor background = QColor::fromRgb(
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    int ink = 0;
    for (const auto& [rgb, count] : colours) {
        const QColor colour = QColor::fromRgb(rgb);
        // A colour counts as ink when its channel differences from the background add up to more
        // than 24. A background of (30,30,30) against (40,40,40) gives 30, which counts; against
        // (35,35,35) it gives 15, which does not.
        if (std::abs(colour.red() - background.red()) + std::abs(colour.green() - background.green())
                + std::abs(colour.blue() - background.blue())
            > 24)
            ink += count;
    }
    // The result is the share of the page's pixels that are ink, from 0 to 1.
    return static_cast<double>(ink) / (page.width() * page.height());
}

class SnapshotProgramTest : public ::testing::Test {
protected:
    // The offscreen platform lets the program draw its windows without a display.
    SnapshotProgramTest() { program.setEnvironment("QT_QPA_PLATFORM", "offscreen"); }
    test::ToolProcess program{ORVANE_PROGRAM};
};

TEST_F(SnapshotProgramTest, EveryPictureIsWrittenWithoutTouchingTheUsersFiles)
{
    AppSettings mine;
    mine.general.onboardingCompleted = true;
    mine.hotkeys.style = RecordingStyle::toggle;
    // The user's own settings are written first and their bytes kept, so any write during the
    // snapshot run shows up below.
    program.writeSettings(mine);
    const std::string before = test::readAll(program.defaultsFile());
    const fs::path light = program.folder() / "light";

    const auto run = program.run({"--snapshot", light.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_FALSE(run.lines().empty());
    // The program's last output line names the folder it wrote to.
    EXPECT_EQ(run.lines().back(), "snapshots → " + light.string());

    const auto names = Snapshots::fileNames();
    auto previous = fs::file_time_type::min();
    for (const auto& name : names) {
        const fs::path file = light / name;
        const auto size = pngSize(file);
        ASSERT_TRUE(size) << name << " is missing or no PNG";
        std::optional<std::pair<int, int>> expected;
        // Settings pages are 900 by 640 at the default height, except the prompt picture at 640 by
        // 600. Onboarding is 780 by 560, history is 760 by 560, and overlay pictures only need a
        // width over 40.
        if (name.starts_with("settings-") && name != "settings-prompt.png")
            expected = std::make_pair(900, 640);
        else if (name.starts_with("onboarding-"))
            expected = std::make_pair(780, 560);
        else if (name == "settings-prompt.png")
            expected = std::make_pair(640, 600);
        else if (name == "history.png")
            expected = std::make_pair(760, 560);
        if (expected) {
            EXPECT_EQ(*size, *expected) << name;
            // Every section draws its page, not a title over nothing.
            if (name.starts_with("settings-") && name != "settings-prompt.png") {
                // More than 1% of the page region must differ from its background.
                EXPECT_GT(pageInk(file), 0.01) << name << " shows an empty section";
            }
        } else {
            EXPECT_GT(size->first, 40) << name;
        }
        const auto written = fs::last_write_time(file);
        // Write times must not decrease down the list, so the pictures are written in the listed
        // order.
        EXPECT_LE(previous, written) << name << " was written before the picture listed ahead of it";
        previous = written;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(light))
        ++files;
    // The folder must hold exactly the listed pictures and nothing else.
    EXPECT_EQ(files, names.size());
    EXPECT_EQ(test::readAll(program.defaultsFile()), before) << "the user's settings were written";
    EXPECT_FALSE(fs::exists(program.supportFolder() / "history.sqlite")) << "the user's history was touched";

    const fs::path dark = program.folder() / "dark";
    const auto darkRun = program.run({"--snapshot", dark.string(), "--dark", "--height", "700"});
    ASSERT_EQ(darkRun.exitCode, 0) << darkRun.out << darkRun.err;
    // "--height" changes only the settings pages' height; their width stays 900.
    EXPECT_EQ(pngSize(dark / "settings-general.png"), std::make_pair(900, 700));
    // The dark look must produce different bytes for the same picture.
    EXPECT_NE(test::readAll(dark / "onboarding-0.png"), test::readAll(light / "onboarding-0.png"));
}

TEST_F(SnapshotProgramTest, APictureThatCannotBeWrittenIsNamedAndTheRunFails)
{
    const fs::path blocked = program.folder() / "blocked";
    fs::create_directories(blocked);
    // A folder where the first picture would go: that picture cannot be written.
    fs::create_directories(blocked / "settings-general.png");
    const auto run = program.run({"--snapshot", blocked.string()});
    // One failed picture makes the program exit with 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("❌ " + (blocked / "settings-general.png").string()), std::string::npos) << run.out;
    ASSERT_FALSE(run.lines().empty());
    // The summary counts the pictures that were not written out of all 36.
    EXPECT_EQ(run.lines().back(), "snapshots → " + blocked.string() + " (1 of 36 not written)");
    // A later picture still exists, so the run goes on after a failed write.
    EXPECT_TRUE(pngSize(blocked / "settings-about.png"));
}

} // namespace
} // namespace orvane
