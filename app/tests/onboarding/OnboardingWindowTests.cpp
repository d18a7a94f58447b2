#include <gtest/gtest.h>

#include "app/onboarding/OnboardingContent.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/tests/shell/ShellFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

class OnboardingWindowTest : public ShellTest {
protected:
    OnboardingWindowTest()
    {
        onboardingSteps = OnboardingContent::steps();
        build();
    }

    std::unique_ptr<QuickTestWindow> open()
    {
        auto window = std::make_unique<QuickTestWindow>(
            OnboardingWindow::makeContent(*model, [this] { ++closes; }), QSize(780, 560));
        EXPECT_TRUE(window->loaded());
        return window;
    }

    int closes = 0;
};

TEST_F(OnboardingWindowTest, TheUserWalksThroughTheFiveStepsAndFinishes)
{
    auto window = open();
    EXPECT_TRUE(model->currentSettings().general.errorReportsAsked);
    EXPECT_FALSE(window->shows("onboarding.back"));
    const std::vector<std::string> pages{"welcome", "permissions", "model", "pill", "hotkey"};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        window->settle();
        window->screenshot("onboarding-" + std::to_string(i));
        EXPECT_EQ(model->ui().onboarding.flow().index(), static_cast<int>(i));
        if (i + 1 < pages.size())
            window->click("onboarding.next");
    }
    EXPECT_TRUE(window->shows("onboarding.back"));
    EXPECT_EQ(window->item("onboarding.next")->property("text").toString(), "Готово");
    EXPECT_FALSE(model->currentSettings().general.onboardingCompleted);

    window->click("onboarding.next");
    window->settle();
    EXPECT_TRUE(model->currentSettings().general.onboardingCompleted);
    EXPECT_EQ(closes, 1);
}

TEST_F(OnboardingWindowTest, TheSidebarOpensOnlyReachedStepsAndTheSwitchWritesTheConsent)
{
    auto window = open();
    window->click("onboarding.step.3");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 0);

    window->click("onboarding.reports.switch");
    EXPECT_TRUE(model->currentSettings().general.sendErrorReports);

    window->click("onboarding.next");
    window->click("onboarding.next");
    window->click("onboarding.step.0");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 0);
    window->click("onboarding.step.2");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 2);
}

TEST_F(OnboardingWindowTest, ThePillAndHotkeyPagesWriteTheirChoices)
{
    model->ui().onboarding.flow().go(3);
    auto window = open();
    window->click("onboarding.pillStyle.1");
    window->click("onboarding.anchor.1");
    EXPECT_EQ(model->currentSettings().overlay.style, PillStyleID::pencil);
    EXPECT_EQ(model->currentSettings().overlay.anchor, OverlayAnchor::mouse);

    window->click("onboarding.next");
    window->settle();
    window->type("onboarding.testField", "test");
    EXPECT_EQ(model->ui().onboarding.testText(), "test");
}

} // namespace
} // namespace orvane::test
