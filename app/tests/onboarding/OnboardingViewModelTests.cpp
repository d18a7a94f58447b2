/*
 * Tests the onboarding view model on the shell fixture's model. Each test builds the model, wraps
 * it in an OnboardingViewModel, then drives steps, settings and window text through it. It checks
 * what lands in the stored settings, the defaults store and the model's onboarding UI state. The
 * step list comes from OnboardingContent::steps(), so the five-step counts, page names and step
 * titles in these tests follow that content.
 */
#include <gtest/gtest.h>

#include <QVariantMap>

#include "app/onboarding/OnboardingContent.h"
#include "app/onboarding/OnboardingViewModel.h"
#include "app/tests/shell/ShellFixture.h"
#include "core/engine/EngineID.h"

namespace orvane::test {
namespace {

class OnboardingViewModelTest : public ShellTest {
protected:
    // The real step list is assigned before any test calls open(), and open() is what runs
    // build().
    OnboardingViewModelTest() { onboardingSteps = OnboardingContent::steps(); }

    OnboardingViewModel& open()
    {
        build();
        // The finish callback reads the stored settings at the moment it fires. The recorded
        // string therefore shows whether completion was already written when the window is told to
        // finish; the done test expects "yes".
        view = std::make_unique<OnboardingViewModel>(*model, [this] {
            calls.push_back(std::string("finished, completed ")
                + (model->currentSettings().general.onboardingCompleted ? "yes" : "no"));
        });
        return *view;
    }

    // Kept in the fixture so the view model outlives open(). It is built on *model, so it is reset
    // before the model whenever a test rebuilds both.
    std::unique_ptr<OnboardingViewModel> view;
};

TEST_F(OnboardingViewModelTest, TheFirstAppearanceRecordsTheQuestionAndLeavesReportsOff)
{
    auto& vm = open();
    int changes = 0;
    QObject::connect(&vm, &OnboardingViewModel::settingsChanged, [&changes] { ++changes; });

    // The first appearance marks the question as asked, keeps the consent off and emits exactly
    // one settingsChanged.
    vm.appeared();
    EXPECT_TRUE(model->currentSettings().general.errorReportsAsked);
    EXPECT_FALSE(model->currentSettings().general.sendErrorReports);
    EXPECT_FALSE(vm.sendErrorReports());
    EXPECT_EQ(changes, 1);

    vm.setSendErrorReports(true);
    EXPECT_TRUE(model->currentSettings().general.sendErrorReports);
    const AppSettings before = model->currentSettings();
    // A second appearance after the user opted in changes nothing: the whole settings struct still
    // compares equal, so the earlier opt-in survives.
    vm.appeared();
    EXPECT_EQ(model->currentSettings(), before);
}

TEST_F(OnboardingViewModelTest, TheSidebarShowsReachedDoneAndCurrentSteps)
{
    auto& vm = open();
    // Three nexts reach index 3 and two backs return to index 1. The furthest step visited stays
    // at 3.
    vm.next();
    vm.next();
    vm.next();
    vm.back();
    vm.back();
    ASSERT_EQ(vm.stepIndex(), 1);
    EXPECT_EQ(vm.page(), "permissions");
    EXPECT_EQ(vm.counterText(), "Шаг 2 из 5");
    EXPECT_TRUE(vm.showsBack());

    const QVariantList steps = vm.steps();
    ASSERT_EQ(steps.size(), 5);
    // Only step 0 lies before the current step, so only it is done. Steps 0–3 count as reached and
    // reachable because step 3 was visited. Step 4's message names the step before it.
    for (int i = 0; i < 5; ++i) {
        const QVariantMap step = steps[i].toMap();
        EXPECT_EQ(step["done"].toBool(), i == 0) << i;
        EXPECT_EQ(step["current"].toBool(), i == 1) << i;
        EXPECT_EQ(step["reached"].toBool(), i <= 3) << i;
        EXPECT_EQ(step["reachable"].toBool(), i <= 3) << i;
        EXPECT_EQ(
            step["whyUnreachable"].toString().toStdString(), i <= 3 ? "" : "недоступно, сначала пройди шаг «Плашка»")
            << i;
    }
    // Step 4 was never reached, so the index stays 1. Opening step 3 succeeds, and the new index
    // is saved under stepKey in the defaults.
    vm.open(4);
    EXPECT_EQ(vm.stepIndex(), 1);
    vm.open(3);
    EXPECT_EQ(vm.stepIndex(), 3);
    EXPECT_EQ(defaults.integer(ui::OnboardingUIState::stepKey), std::optional<std::int64_t>(3));
}

TEST_F(OnboardingViewModelTest, DoneStoresCompletionAndForgetsTheStepBeforeTheWindowCloses)
{
    auto& vm = open();
    // From step 0, four nexts reach index 4, the last step, where the next button carries the done
    // title.
    vm.open(0);
    for (int i = 0; i < 4; ++i)
        vm.next();
    ASSERT_TRUE(vm.isLast());
    EXPECT_EQ(vm.nextTitle(), "Готово");
    EXPECT_TRUE(vm.showsBack());

    // Next on the last step stores completion before calling finish, and it removes the saved step
    // index.
    vm.next();
    EXPECT_EQ(callsMatching("finished"), std::vector<std::string>{"finished, completed yes"});
    EXPECT_FALSE(defaults.contains(ui::OnboardingUIState::stepKey));
}

TEST_F(OnboardingViewModelTest, TheSpeechPermissionRowFollowsTheActiveEngineAndItsStatus)
{
    AppSettings settings;
    settings.recognition.activeEngineID = std::string(EngineID::appleSpeech);
    storeSettings(settings);
    // The active engine is not downloaded, so the permissions page lists three rows.
    setAvailability(EngineID::appleSpeech, EngineAvailability::notDownloaded());
    auto& vm = open();
    EXPECT_EQ(vm.permissionRows().size(), 3);

    // The test rebuilds the view model and the model instead of expecting a live update. With the
    // engine ready, only two rows remain, the microphone first.
    setAvailability(EngineID::appleSpeech, EngineAvailability::ready());
    view.reset();
    model.reset();
    auto& ready = open();
    EXPECT_EQ(ready.permissionRows().size(), 2);
    const QVariantMap microphone = ready.permissionRows()[0].toMap();
    EXPECT_EQ(microphone["id"].toString(), "microphone");
    EXPECT_TRUE(microphone["granted"].toBool());
    EXPECT_EQ(microphone["action"].toString(), "Разрешено");
}

TEST_F(OnboardingViewModelTest, TheHotkeyPageFollowsTheStoredHotkeyAndWritesItsMenus)
{
    auto& vm = open();
    EXPECT_FALSE(vm.hotkeyFooter().isEmpty());
    // The key is changed through the settings store, not through the view model. The footer must
    // still clear and the subtitle follow the new key.
    model->settingsStore().update([](AppSettings& s) { s.hotkeys.main = HotkeySpec{98, HotkeyModifiers{}}; });
    EXPECT_TRUE(vm.hotkeyFooter().isEmpty());
    EXPECT_TRUE(vm.hotkeySubtitle().contains("F7"));

    // Menu indexes map to enum values: style 2 is toggle and language 2 is English. Index 9 is out
    // of range and leaves the language as it was.
    vm.setRecordingStyle(2);
    EXPECT_EQ(model->currentSettings().hotkeys.style, RecordingStyle::toggle);
    vm.setLanguage(2);
    EXPECT_EQ(model->currentSettings().recognition.language, LanguageSet::english());
    vm.setLanguage(9);
    EXPECT_EQ(model->currentSettings().recognition.language, LanguageSet::english());
    // Pill style 1 is pencil and anchor 2 is bottom centre. The getters return the same indexes.
    vm.setPillStyle(1);
    vm.setAnchor(2);
    EXPECT_EQ(model->currentSettings().overlay.style, PillStyleID::pencil);
    EXPECT_EQ(model->currentSettings().overlay.anchor, OverlayAnchor::bottomCenter);
    EXPECT_EQ(vm.pillStyle(), 1);
    EXPECT_EQ(vm.anchor(), 2);
}

TEST_F(OnboardingViewModelTest, TheTestTextLivesInTheWindowState)
{
    auto& vm = open();
    int changes = 0;
    QObject::connect(&vm, &OnboardingViewModel::testTextChanged, [&changes] { ++changes; });
    // The test text lives in the model's onboarding UI state, not in the settings, and one set
    // emits one testTextChanged.
    vm.setTestText("привет");
    EXPECT_EQ(model->ui().onboarding.testText(), "привет");
    EXPECT_EQ(vm.testText(), "привет");
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace orvane::test
