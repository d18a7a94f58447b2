// The project's own release notes, which ship with the application, pass the
// changelog check and agree with their English translation.

#include "core/changelog/ChangelogCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane {
namespace {

std::string repositoryFile(const char* name)
{
    const auto root = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    std::ifstream in(root / name, std::ios::binary);
    EXPECT_TRUE(in) << (root / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProjectChangelog, PassesTheCheck)
{
    const auto primary = Changelog::parse(repositoryFile("CHANGELOG.md"), false);
    const auto english = Changelog::parse(repositoryFile("CHANGELOG.en.md"), true);
    EXPECT_EQ(ChangelogCheck::problems(primary), std::vector<std::string>{});
    EXPECT_EQ(ChangelogCheck::problems(english), std::vector<std::string>{});
    EXPECT_EQ(ChangelogCheck::translationProblems(primary, english), std::vector<std::string>{});
    ASSERT_FALSE(primary.released().empty());
}

} // namespace
} // namespace orvane
