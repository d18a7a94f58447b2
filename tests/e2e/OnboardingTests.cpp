// The first-run guide through the application binary: a first start shows it,
// a screen reader walks its five steps, a dictation with the hotkey lands in
// the field of its last step, "Готово" stores that the guide is done, and the
// next start shows no guide.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "core/settings/SettingsStore.h"
#include "tests/e2e/AccessibleWindow.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

const char* const title = "Добро пожаловать в Orvane";

class OnboardingTest : public DictationFixture {
protected:
    static AppSettings firstStart()
    {
        AppSettings settings = OrvaneApp::cloudSettings();
        settings.general.onboardingCompleted = false;
        settings.general.errorReportsAsked = false;
        return settings;
    }

    static AppSettings stored()
    {
        DefaultsStore store(XdgPaths::defaultsFile());
        return AppSettings::fromJson(*store.value(SettingsStore::key));
    }

    std::string tree(AccessibleWindow& window)
    {
        return ::testing::PrintToString(window.describe());
    }
};

TEST_F(OnboardingTest, TheGuideIsWalkedDictatedIntoAndFinished)
{
    launch(firstStart());
    AccessibleWindow guide(app->pid(), title);
    ASSERT_TRUE(guide.waitUntilShown(20)) << "the first start showed no guide";
    ASSERT_TRUE(guide.waitFor({"Говори — текст появится там, где курсор", "label"})) << tree(guide);
    screenshot("welcome");

    const std::vector<std::string> headings{"Нужны разрешения", "Модель распознавания", "Плашка записи", "Горячая клавиша"};
    for (const auto& heading : headings) {
        ASSERT_TRUE(guide.press({"Далее", "push button"})) << tree(guide);
        ASSERT_TRUE(guide.waitFor({heading, "label"})) << heading << "\n" << tree(guide);
    }
    screenshot("hotkey-step");
    // The question about reports was shown; reports stay off until the user turns them on.
    const AppSettings shown = stored();
    EXPECT_TRUE(shown.general.errorReportsAsked);
    EXPECT_FALSE(shown.general.sendErrorReports);

    // The user clicks into the test field and dictates with the hotkey.
    const AccessibleWindow::Control field{"Поле для проверки диктовки", "text"};
    const auto point = guide.centre(field);
    ASSERT_TRUE(point) << tree(guide);
    desktop().click(point->first, point->second);
    holdAndSpeak();
    bool arrived = false;
    for (int i = 0; i < 150 && !arrived; ++i) {
        arrived = guide.text(field, 1).value_or("").find(sentence) != std::string::npos;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(arrived) << "the field holds «" << guide.text(field, 1).value_or("?") << "»";
    screenshot("dictated");

    ASSERT_TRUE(guide.press({"Готово", "push button"})) << tree(guide);
    EXPECT_TRUE(guide.waitUntilGone({"Горячая клавиша", "label"}, 10)) << "the guide stayed open";
    // The settings are written a moment after the change.
    bool completed = false;
    for (int i = 0; i < 50 && !completed; ++i) {
        completed = stored().general.onboardingCompleted;
        if (!completed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(completed);

    app->stop();
    app = std::make_unique<OrvaneApp>(ORVANE_APP, service.baseURL());
    ASSERT_TRUE(app->waitUntilReady(desktop().display(), xF6, 30)) << app->log();
    // The guide would open 0.4 s after the start; give it far more.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    AccessibleWindow again(app->pid(), title);
    EXPECT_FALSE(again.isShown()) << "the guide opened again after it was finished";
}

} // namespace
} // namespace orvane::e2e
