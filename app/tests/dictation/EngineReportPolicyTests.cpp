/*
 * Checks how ErrorReporter sorts errors into report policies and how it lists model files for a
 * report. The policy table gives, for each error kind, the expected policy for a local engine
 * (second argument true) and for a cloud engine (false). The exception_ptr overload must agree
 * with the local column. The model-listing tests use temporary folders, one empty and one holding
 * 300 files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "app/dictation/EngineReportPolicy.h"
#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

TEST(EngineReportPolicy, FollowsTheTableOfCasesAndTheEnginesPlace)
{
    using P = ReportPolicy;
    // Only the timeout row differs by place: it is always reported for a local engine, but once
    // per launch for a cloud one.
    const struct {
        OrvaneError error;
        P local;
        P cloud;
    } cases[] = {
        {OrvaneError::noAPIKey("Groq"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::invalidAPIKey("Groq"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::outOfCredits("Groq"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::rateLimited("Groq"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::network("x"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::server("openai", 503, "m"), P::always, P::always},
        {OrvaneError::badResponse("x"), P::always, P::always},
        {OrvaneError::modelNotInstalled("x"), P::always, P::always},
        {OrvaneError::engineUnavailable("x"), P::always, P::always},
        {OrvaneError::serviceNotRunning("x"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::storage("x"), P::always, P::always},
        {OrvaneError::permissionDenied("x"), P::oncePerLaunch, P::oncePerLaunch},
        {OrvaneError::timeout(), P::always, P::oncePerLaunch},
        {OrvaneError::emptyTranscript(), P::never, P::never},
        {OrvaneError::cancelled(), P::never, P::never},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorReporter::policy(c.error, true), c.local) << logDescription(c.error);
        EXPECT_EQ(ErrorReporter::policy(c.error, false), c.cloud) << logDescription(c.error);
        // A wrapped error must be read the same way as the error itself.
        EXPECT_EQ(ErrorReporter::policy(std::make_exception_ptr(c.error), true), c.local);
    }
    // An exception that is not an OrvaneError is always reported, whatever the place or the
    // overload.
    EXPECT_EQ(ErrorReporter::policy(std::runtime_error("foreign"), false), ReportPolicy::always);
    EXPECT_EQ(ErrorReporter::policy(std::make_exception_ptr(std::logic_error("x")), true), ReportPolicy::always);
}

TEST(EngineReportPolicy, ModelFilesHasBothEntriesEvenWithNoModelFolder)
{
    test::TempFolder support;
    const auto files = ErrorReporter::modelFiles(support.path());
    // Both engine entries are present, with the no-folder text, even when nothing is installed.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("whisper"), "нет папки");
    EXPECT_EQ(files.at("sherpa-onnx"), "нет папки");
}

TEST(EngineReportPolicy, ModelFilesListsAtMost120FilesButCountsThemAll)
{
    test::TempFolder support;
    // A nested model folder inside the whisper tree.
    const auto folder = support.path() / "Models" / "whisper" / "models" / "owner" / "name";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 300; ++i) {
        // Named piece by piece: g++ 12 at -O3 takes "f" + std::to_string(…)
        // for an overlapping copy (a false -Wrestrict) and stops Release builds.
        std::string name = "f";
        name.append(std::to_string(i)).append(".bin");
        std::ofstream(folder / name) << std::string(2048, 'a');
    }
    const auto files = ErrorReporter::modelFiles(support.path());
    const std::string& listing = files.at("whisper");
    // 300 files of 2048 bytes come to 614400 bytes, under one megabyte, so the total line reads 0
    // МБ but still counts all 300 files.
    EXPECT_EQ(listing.rfind("всего 0 МБ, файлов 300\n", 0), 0u) << listing.substr(0, 80);
    std::size_t lines = 0;
    for (char c : listing)
        lines += c == '\n';
    // The total line plus 120 file lines (the last one may end without a newline).
    EXPECT_GE(lines, 120u);
    EXPECT_LE(lines, 121u);
    // Each listed 2048-byte file shows as 2 КБ.
    EXPECT_NE(listing.find(" 2 КБ"), std::string::npos);
    EXPECT_EQ(files.at("sherpa-onnx"), "нет папки");
}

} // namespace
} // namespace orvane
