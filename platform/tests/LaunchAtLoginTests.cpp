/*
 * Checks LaunchAtLogin's setEnabled, applyDefaultOnce, needsApproval and isEnabled against a
 * FakeAutostart that counts registrations and can refuse or report a chosen status; log text is
 * read back from a temporary folder.
 */
#include "core/diagnostics/Log.h"
#include "core/tests/support/TempFolder.h"
#include "platform/LaunchAtLogin.h"
#include "platform/fake/FakeAutostart.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using Status = Autostart::Status;

class LaunchAtLoginTest : public ::testing::Test {
protected:
    // Each test logs into its own temporary folder, so logText sees only that test's lines.
    LaunchAtLoginTest() { Log::setDirectory(folder.path()); }
    std::string logText()
    {
        Log::flush();
        std::ifstream in(Log::fileURL());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::TempFolder folder;
    FakeAutostart item;
    DefaultsStore defaults;
};

TEST_F(LaunchAtLoginTest, SettingTheStateItAlreadyHasCallsNothing)
{
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    item.current = Status::enabled;
    EXPECT_TRUE(LaunchAtLogin::setEnabled(item, true));
    // Neither the first call nor the second registered or unregistered anything, since each asked
    // for the state already current.
    EXPECT_EQ(item.registers + item.unregisters, 0);
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, false));
    EXPECT_EQ(item.unregisters, 1);
}

TEST_F(LaunchAtLoginTest, ARefusedRegistrationWarnsOnceAndReturnsFalse)
{
    item.refuse = true;
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, true));
    const std::string text = logText();
    const auto first = text.find("[WARN] Автозапуск: ");
    ASSERT_NE(first, std::string::npos);
    // The search starts past the first match, so any second warning would be found.
    EXPECT_EQ(text.find("Автозапуск", first + 10), std::string::npos);
}

TEST_F(LaunchAtLoginTest, TheDefaultIsAppliedOnceAndThenTheRealStateReported)
{
    EXPECT_TRUE(LaunchAtLogin::applyDefaultOnce(item, defaults, true, "orvane.launchAtLoginApplied"));
    EXPECT_EQ(defaults.boolean("orvane.launchAtLoginApplied"), true);
    EXPECT_EQ(item.registers, 1);
    item.current = Status::notRegistered; // the user removed it elsewhere
    // With the key already set the default is not applied again; the call only reports the current
    // status.
    EXPECT_FALSE(LaunchAtLogin::applyDefaultOnce(item, defaults, true, "orvane.launchAtLoginApplied"));
    EXPECT_EQ(item.registers, 1);
}

TEST_F(LaunchAtLoginTest, ADefaultOfFalseLeavesARegisteredItemRegistered)
{
    item.current = Status::enabled;
    EXPECT_TRUE(LaunchAtLogin::applyDefaultOnce(item, defaults, false, "k"));
    EXPECT_EQ(item.unregisters, 0);
    // The key is set even though nothing was changed, so a later start does not reconsider the
    // default.
    EXPECT_EQ(defaults.boolean("k"), true);
}

TEST_F(LaunchAtLoginTest, AnItemWaitingForApprovalIsNotEnabled)
{
    item.afterRegister = Status::requiresApproval;
    EXPECT_FALSE(LaunchAtLogin::setEnabled(item, true));
    EXPECT_TRUE(LaunchAtLogin::needsApproval(item));
    EXPECT_FALSE(LaunchAtLogin::isEnabled(item));
}

} // namespace
} // namespace orvane
