// The first-run guide through the application binary: a first start shows it,
// a screen reader walks its five steps, a dictation with the hotkey lands in
// the field of its last step, "Готово" stores that the guide is done, and the
// next start shows no guide.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleUI.h"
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

    static AppSettings stored() { return OrvaneApp::storedSettings(); }

    // Every showing element of the application, for a failure message.
    std::string tree() const
    {
        const auto application = AccessibleUI::application(app->pid());
        return application ? application->describe() : "(the application is not on the accessibility bus)";
    }
    bool guideShown() const { return AccessibleUI::topLevel(app->pid(), title).has_value(); }
    // The guide's control with this name and role, once it shows.
    std::optional<AccessibleElement> control(const std::string& name, const std::string& role) const
    {
        return AccessibleUI::waitFor(app->pid(), name, role);
    }
};

TEST_F(OnboardingTest, TheGuideIsWalkedDictatedIntoAndFinished)
{
    launch(firstStart());
    ASSERT_TRUE(test::waitUntil(60, [&] { return guideShown(); })) << "the first start showed no guide";
    ASSERT_TRUE(control("Говори — текст появится там, где курсор", "label")) << tree();
    screenshot("welcome");
    // A step that cannot be chosen yet says so, and which step comes first.
    const auto lastStep = control("Клавиша и тест", "push button");
    ASSERT_TRUE(lastStep) << tree();
    EXPECT_EQ(lastStep->description(), "недоступно, сначала пройди шаг «Плашка»");

    const std::vector<std::string> headings{"Нужны разрешения", "Модель распознавания", "Плашка записи", "Горячая клавиша"};
    for (const auto& heading : headings) {
        const auto next = control("Далее", "push button");
        ASSERT_TRUE(next && next->press()) << tree();
        ASSERT_TRUE(control(heading, "label")) << heading << "\n" << tree();
    }
    screenshot("hotkey-step");
    EXPECT_EQ(lastStep->description(), "") << "the step reached still says it cannot be chosen";
    // The question about reports was shown; reports stay off until the user turns them on.
    const AppSettings shown = stored();
    EXPECT_TRUE(shown.general.errorReportsAsked);
    EXPECT_FALSE(shown.general.sendErrorReports);

    // The user clicks into the test field and dictates with the hotkey.
    const auto field = control("Поле для проверки диктовки", "text");
    ASSERT_TRUE(field && !field->extents().isEmpty()) << tree();
    desktop().click(field->extents().center().x(), field->extents().center().y());
    holdAndSpeak();
    EXPECT_TRUE(test::waitUntil(60, [&] { return field->text().find(sentence) != std::string::npos; }))
        << "the field holds «" << field->text() << "»";
    screenshot("dictated");

    const auto done = control("Готово", "push button");
    ASSERT_TRUE(done && done->press()) << tree();
    EXPECT_TRUE(test::waitUntil(60, [&] { return !AccessibleUI::waitFor(app->pid(), "Горячая клавиша", "label", 0); }))
        << "the guide stayed open";
    // The settings are written a moment after the change.
    EXPECT_TRUE(test::waitUntil(60, [] { return stored().general.onboardingCompleted; }));

    app->stop();
    app = std::make_unique<OrvaneApp>(ORVANE_APP, service.baseURL());
    ASSERT_TRUE(app->waitUntilReady(desktop().display(), xF6, 90)) << app->log();
    // The guide would open 0.4 s after the start; give it far more.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(guideShown()) << "the guide opened again after it was finished";
}

} // namespace
} // namespace orvane::e2e
