// The application's own start as a user types it: the options it knows, the
// ones it refuses, and a session without the X11 display it needs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/tools/ToolProcess.h"

namespace orvane::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The bare options are refused with exit code 2 and nothing on standard output; the error names
// the option and shows the usage line, and no "Файл не найден" message means the option was not
// taken as a file name.
TEST(StartupRun, VersionIsPrintedAndAnUnknownOptionIsRefusedWithTheUsage)
{
    ToolProcess process(ORVANE_PROGRAM);
    const ToolRunResult version = process.run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, StartsWith("Orvane "));
    EXPECT_EQ(version.lines().size(), 1u) << version.out;
    EXPECT_EQ(version.err, "");

    // "--version=1" is refused too, so only the exact spelling prints the version.
    for (const std::string option : {"--verbose", "-v", "--version=1"}) {
        SCOPED_TRACE(option);
        const ToolRunResult refused = process.run({option});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_THAT(refused.err, HasSubstr("неизвестный параметр: " + option));
        EXPECT_THAT(refused.err, HasSubstr("orvane --version"));
        EXPECT_EQ(refused.err.find("Файл не найден"), std::string::npos) << refused.err;
    }
}

TEST(StartupRun, WithoutAnX11DisplayTheApplicationSaysWhatItNeedsAndTheToolsStillRun)
{
    ToolProcess process(ORVANE_PROGRAM);
    // One pass with a Wayland session named and one with it empty; in both the bare start exits 1
    // naming X11 and DISPLAY, while --help and --list-engines still succeed.
    for (const std::string wayland : {"wayland-0", ""}) {
        SCOPED_TRACE(wayland);
        process.setEnvironment("WAYLAND_DISPLAY", wayland);
        const ToolRunResult app = process.run({});
        EXPECT_EQ(app.exitCode, 1);
        EXPECT_THAT(app.err, HasSubstr("X11"));
        EXPECT_THAT(app.err, HasSubstr("DISPLAY"));
        EXPECT_EQ(app.err.find("Reinstalling"), std::string::npos) << app.err;

        const ToolRunResult tool = process.run({"--help"});
        EXPECT_EQ(tool.exitCode, 0);
        EXPECT_THAT(tool.out, HasSubstr("--list-engines"));
        const ToolRunResult engines = process.run({"--list-engines"});
        EXPECT_EQ(engines.exitCode, 0) << engines.err;
        EXPECT_FALSE(engines.lines().empty());
    }
}

} // namespace
} // namespace orvane::test
