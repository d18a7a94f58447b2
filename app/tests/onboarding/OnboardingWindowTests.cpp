/*
 * Drives the onboarding content in a 780×560 QuickTestWindow, clicking, pressing and typing into
 * items found by object name. After each action it reads the model's settings and onboarding flow
 * index. The fixture builds the model with the real step list in its constructor. Tests can
 * therefore move the flow or set the permission probe before open() creates the window, and the
 * window starts from that state. Accessibility checks go through QAccessibleInterface: the
 * selected step, radio-button state of the model rows, and descriptions of steps that cannot be
 * chosen yet.
 */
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
        // EXPECT rather than ASSERT because a fatal assertion cannot be used in a helper that
        // returns a value.
        EXPECT_TRUE(window->loaded());
        return window;
    }

    int closes = 0;
};

TEST_F(OnboardingWindowTest, TheUserWalksThroughTheFiveStepsAndFinishes)
{
    auto window = open();
    // Just opening the window records that the error-reports question was asked.
    EXPECT_TRUE(model->currentSettings().general.errorReportsAsked);
    EXPECT_FALSE(window->shows("onboarding.back"));
    const std::vector<std::string> pages{"welcome", "permissions", "model", "pill", "hotkey"};
    // On each page the flow index must equal the loop index. Next is clicked on every page but the
    // last, so the loop ends on the hotkey page with completion still unstored.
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

    // Only this click on the done button stores completion and closes the window once.
    window->click("onboarding.next");
    window->settle();
    EXPECT_TRUE(model->currentSettings().general.onboardingCompleted);
    EXPECT_EQ(closes, 1);
}

TEST_F(OnboardingWindowTest, TheSidebarOpensOnlyReachedStepsAndTheSwitchWritesTheConsent)
{
    auto window = open();
    // Step 3 is not reached at the start, so clicking it leaves the flow on step 0.
    window->click("onboarding.step.3");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 0);

    window->click("onboarding.reports.switch");
    EXPECT_TRUE(model->currentSettings().general.sendErrorReports);

    // Two nexts reach step 2. Step 0 then opens as a reached step, and step 2 opens again because
    // it was reached before.
    window->click("onboarding.next");
    window->click("onboarding.next");
    window->click("onboarding.step.0");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 0);
    window->click("onboarding.step.2");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 2);
}

// A screen reader's Press on a step does what a click does: a reached step
// opens, one not reached yet stays shut.
TEST_F(OnboardingWindowTest, AScreenReaderOpensOnlyReachedStepsWithPress)
{
    auto window = open();
    // Press is the accessibility action. It must report success for the next button before the
    // flow checks mean anything.
    ASSERT_TRUE(window->press("onboarding.next"));
    ASSERT_TRUE(window->press("onboarding.next"));
    ASSERT_EQ(model->ui().onboarding.flow().index(), 2);
    EXPECT_TRUE(window->press("onboarding.step.0"));
    EXPECT_EQ(model->ui().onboarding.flow().index(), 0);
    EXPECT_TRUE(window->press("onboarding.step.2"));
    EXPECT_EQ(model->ui().onboarding.flow().index(), 2);
    // Offered or not, its Press opens nothing.
    (void)window->press("onboarding.step.4");
    EXPECT_EQ(model->ui().onboarding.flow().index(), 2) << "a step not reached yet opened";
}

TEST_F(OnboardingWindowTest, AScreenReaderHearsTheCurrentStepAndWhichModelIsChosen)
{
    auto window = open();
    window->click("onboarding.next");
    window->click("onboarding.next");
    window->settle();
    // The current step is the selected one.
    for (int step = 0; step < 5; ++step) {
        QAccessibleInterface* row = window->accessible(QStringLiteral("onboarding.step.%1").arg(step));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->state().selected, step == 2) << step;
    }
    // Step 3's rows: the dot of the active model is checked, the others not.
    int rows = 0;
    int active = 0;
    // Model rows are counted until no dot item with the next index exists. Each row item exposes
    // its data object as "row", whose "active" must match the dot's checked state.
    for (; window->shows(QStringLiteral("onboarding.model.%1.dot").arg(rows)); ++rows) {
        const QString name = QStringLiteral("onboarding.model.%1").arg(rows);
        auto* row = window->item(name)->property("row").value<QObject*>();
        ASSERT_NE(row, nullptr);
        active += row->property("active").toBool() ? 1 : 0;
        QAccessibleInterface* radio = window->accessible(name + ".dot");
        EXPECT_EQ(radio->role(), QAccessible::RadioButton) << name.toStdString();
        const QAccessible::State dot = radio->state();
        EXPECT_TRUE(dot.checkable) << name.toStdString();
        EXPECT_EQ(dot.checked, row->property("active").toBool()) << name.toStdString();
    }
    // The check needs at least two rows, so that exactly one active dot is a real choice.
    EXPECT_GT(rows, 1);
    EXPECT_EQ(active, 1) << "the default engine is one of the rows";
}

// Qt Quick reports no disabled state: a step that cannot be chosen yet tells
// a screen reader so in its description, naming the step to pass first.
TEST_F(OnboardingWindowTest, AScreenReaderHearsWhichStepsCannotBeChosenYet)
{
    auto window = open();
    window->click("onboarding.next");
    window->click("onboarding.next");
    // Next, next, back leaves step 1 current with step 2 the furthest reached. Steps 0–2 carry no
    // description, while steps 3 and 4 name the step before them.
    window->click("onboarding.back");
    window->settle();
    const std::vector<std::string> descriptions{
        "", "", "", "недоступно, сначала пройди шаг «Модель»", "недоступно, сначала пройди шаг «Плашка»"};
    for (int step = 0; step < 5; ++step) {
        QAccessibleInterface* row = window->accessible(QStringLiteral("onboarding.step.%1").arg(step));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), OnboardingContent::steps()[step].title);
        EXPECT_EQ(row->text(QAccessible::Description).toStdString(), descriptions[step]) << step;
    }
    // Passing the third step makes the fourth one choosable.
    window->click("onboarding.next");
    window->click("onboarding.next");
    window->settle();
    EXPECT_EQ(window->accessible("onboarding.step.3")->text(QAccessible::Description).toStdString(), "");
    EXPECT_EQ(window->accessible("onboarding.step.4")->text(QAccessible::Description).toStdString(),
        "недоступно, сначала пройди шаг «Плашка»");
}

// Nothing on this desktop asks for the permissions: the page says which of
// its buttons switches accessibility on and what to do for the microphone,
// and the accessibility row's button does what the page says.
TEST_F(OnboardingWindowTest, ThePermissionsPageSaysWhatGrantsEachPermissionHere)
{
    // Accessibility starts undetermined and turns granted once requested. The refresh and the jump
    // to the permissions step come before open(), so the window opens on that page with that
    // state.
    probe.states[SystemPermission::accessibility] = PermissionStatus::notDetermined;
    probe.afterRequest[SystemPermission::accessibility] = PermissionStatus::granted;
    model->permissions().refresh();
    model->ui().onboarding.flow().go(AppModel::permissionsStep);
    auto window = open();
    window->settle();
    window->screenshot("onboarding-permissions");
    EXPECT_EQ(window->item("onboarding.page.permissions")->property("subtitle").toString().toStdString(),
        "Система их не спросит: Универсальный доступ включит кнопка «Разрешить», а микрофон подключи и выбери входом "
        "в настройках звука. Без микрофона и Универсального доступа диктовка работать не сможет.");

    const QString button = "onboarding.permission.accessibility.button";
    ASSERT_TRUE(window->shows(button));
    EXPECT_EQ(window->item(button)->property("text").toString(), "Разрешить");
    // Both the fixture's settle and the window's run, so the request's result reaches the row
    // before it is checked.
    window->click(button);
    settle();
    window->settle();
    // Exactly one request, for accessibility, and no settings page opened.
    EXPECT_EQ(probe.requested, std::vector<SystemPermission>{SystemPermission::accessibility});
    EXPECT_TRUE(probe.opened.empty()) << "the button itself switches it on";
    EXPECT_FALSE(window->shows(button)) << "the row reads as granted";
}

TEST_F(OnboardingWindowTest, ThePillAndHotkeyPagesWriteTheirChoices)
{
    // The flow starts on step 3, the pill page, before the window opens.
    model->ui().onboarding.flow().go(3);
    auto window = open();
    // Here pill style item 1 writes pencil and anchor item 1 writes the mouse anchor.
    window->click("onboarding.pillStyle.1");
    window->click("onboarding.anchor.1");
    EXPECT_EQ(model->currentSettings().overlay.style, PillStyleID::pencil);
    EXPECT_EQ(model->currentSettings().overlay.anchor, OverlayAnchor::mouse);

    // Next moves to the hotkey page; text typed in its test field lands in the onboarding UI
    // state.
    window->click("onboarding.next");
    window->settle();
    window->type("onboarding.testField", "test");
    EXPECT_EQ(model->ui().onboarding.testText(), "test");
}

} // namespace
} // namespace orvane::test
