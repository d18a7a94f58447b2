/*
 * Tests the onboarding guide's content functions: which page each step index shows, the note for a
 * step that cannot be chosen, which permission lines and action labels appear, the hotkey and
 * model page texts, the order of language options, and the settings changes made on first
 * appearance and on finishing. Most tests are tables of cases checked in a loop, with each failure
 * tagged by its case.
 */
#include <gtest/gtest.h>

#include "app/onboarding/OnboardingContent.h"
#include "core/engine/EngineID.h"

namespace orvane {
namespace {

using OnboardingContent::Page;
using OnboardingContent::PermissionLine;

TEST(OnboardingContentTest, EveryIndexPastThePillShowsTheHotkeyPage)
{
    // Indexes 0 to 3 map to their own pages, and any other index, whether above 4 or negative,
    // falls to the hotkey page, as 7 and -1 show.
    const std::vector<std::pair<int, Page>> cases{{0, Page::welcome}, {1, Page::permissions}, {2, Page::model},
        {3, Page::pill}, {4, Page::hotkey}, {7, Page::hotkey}, {-1, Page::hotkey}};
    for (const auto& [index, page] : cases)
        EXPECT_EQ(OnboardingContent::page(index), page) << index;
    ASSERT_EQ(OnboardingContent::steps().size(), 5u);
    EXPECT_EQ(OnboardingContent::steps()[4].title, "Клавиша и тест");
}

// A step that cannot be chosen yet says why: the step before it is to be
// passed first. A reached step the guide refuses says only that it cannot.
TEST(OnboardingContentTest, AStepThatCannotBeChosenYetNamesTheStepToPassFirst)
{
    DefaultsStore defaults;
    // A new flow stands on the first step, so only step 0 can be chosen at first and each later
    // step names the one just before it.
    ui::OnboardingFlow flow(OnboardingContent::steps(), defaults, std::nullopt);
    struct Case {
        int step;
        std::string note;
    };
    const auto check = [&flow](const std::vector<Case>& cases, const char* when) {
        for (const auto& c : cases)
            EXPECT_EQ(OnboardingContent::unreachableNote(flow, c.step), c.note) << when << ", step " << c.step;
    };
    check({{0, ""}, {1, "недоступно, сначала пройди шаг «Привет»"}, {2, "недоступно, сначала пройди шаг «Разрешения»"},
              {4, "недоступно, сначала пройди шаг «Плашка»"}},
        "at the start");
    // Two steps forward and one back leave the flow on the second step having reached the third,
    // so steps 0 to 2 open while step 3 still names «Модель».
    flow.next();
    flow.next();
    flow.back();
    check({{0, ""}, {1, ""}, {2, ""}, {3, "недоступно, сначала пройди шаг «Модель»"},
              {4, "недоступно, сначала пройди шаг «Плашка»"}},
        "back from the third step");
    // Refusing step 1 through canOpen shortens its note to the bare word, while step 2 stays open
    // even though it comes after the refused step.
    flow.canOpen = [](int step) { return step != 1; };
    check({{1, "недоступно"}, {2, ""}}, "with the second step refused");
}

TEST(OnboardingContentTest, TheSpeechPermissionShowsOnlyWhileTheBuiltInEngineIsActiveAndNotReady)
{
    struct Case {
        std::string engine;
        bool ready;
        std::size_t lines;
    };
    // Microphone and accessibility always come first; the speech line is added as a third only for
    // the built-in engine when it is not ready, so the other engine gets two lines either way.
    const std::vector<Case> cases{{std::string(EngineID::appleSpeech), true, 2},
        {std::string(EngineID::appleSpeech), false, 3}, {std::string(EngineID::whisperTurboCompact), false, 2},
        {std::string(EngineID::whisperTurboCompact), true, 2}};
    for (const auto& c : cases) {
        const auto lines = OnboardingContent::permissionLines(c.engine, c.ready);
        ASSERT_EQ(lines.size(), c.lines) << c.engine << " ready " << c.ready;
        EXPECT_EQ(lines[0].permission, SystemPermission::microphone);
        EXPECT_EQ(lines[1].permission, SystemPermission::accessibility);
        if (c.lines == 3) {
            EXPECT_EQ(lines[2].permission, SystemPermission::speechRecognition);
        }
    }
}

TEST(OnboardingContentTest, APermissionsActionFollowsItsStatusAndWhetherItWasAsked)
{
    struct Case {
        PermissionStatus status;
        bool requested;
        std::string action;
    };
    // Granted always reads as allowed, denied after a request points to the settings, and every
    // other case offers to allow.
    const std::vector<Case> cases{{PermissionStatus::granted, true, "Разрешено"},
        {PermissionStatus::granted, false, "Разрешено"}, {PermissionStatus::denied, true, "Открыть настройки"},
        {PermissionStatus::denied, false, "Разрешить"}, {PermissionStatus::notDetermined, true, "Разрешить"},
        {PermissionStatus::notDetermined, false, "Разрешить"}};
    for (const auto& c : cases)
        EXPECT_EQ(OnboardingContent::permissionAction(c.status, c.requested), c.action);
}

TEST(OnboardingContentTest, TheHotkeyPageNamesTheHotkeyNowSetAndWarnsOnlyAboutF6)
{
    EXPECT_EQ(OnboardingContent::hotkeySubtitle(HotkeySpec::f6), "Проверь: кликни в поле ниже, зажми F6 и скажи что-нибудь.");
    EXPECT_TRUE(OnboardingContent::hotkeyFooter(HotkeySpec::f6).has_value());
    // A hotkey other than F6 gets a subtitle naming its own key and no footer.
    const HotkeySpec f7{98, HotkeyModifiers{}};
    EXPECT_EQ(OnboardingContent::hotkeySubtitle(f7), "Проверь: кликни в поле ниже, зажми F7 и скажи что-нибудь.");
    EXPECT_FALSE(OnboardingContent::hotkeyFooter(f7).has_value());
}

TEST(OnboardingContentTest, ALanguageSetOutsideTheCommonOnesIsOfferedFirst)
{
    // A set among the common ones gives four options with Russian and English first; a set outside
    // them is put in front, giving five.
    const auto common = OnboardingContent::languageOptions(LanguageSet::russian());
    ASSERT_EQ(common.size(), 4u);
    EXPECT_EQ(common[0], LanguageSet::russianEnglish());

    const LanguageSet ukrainian({"uk"});
    const auto options = OnboardingContent::languageOptions(ukrainian);
    ASSERT_EQ(options.size(), 5u);
    EXPECT_EQ(options[0], ukrainian);
    EXPECT_EQ(options[1], LanguageSet::russianEnglish());
}

TEST(OnboardingContentTest, TheModelPageNamesTheSizeOfTheDefaultEngine)
{
    // With or without the built-in engine, the text must give the download size, mention English
    // only, and contain no empty parentheses.
    for (const bool builtInRuns : {true, false}) {
        const std::string subtitle = OnboardingContent::modelSubtitle(builtInRuns);
        EXPECT_EQ(subtitle.find("()"), std::string::npos) << subtitle;
        EXPECT_NE(subtitle.find("один раз (~650 МБ)"), std::string::npos) << subtitle;
        EXPECT_NE(subtitle.find("только английский"), std::string::npos) << subtitle;
    }
}

// The built-in engine stands in until the download only where it can hear the
// chosen language; a Russian speaker is led to the models that hear Russian.
TEST(OnboardingContentTest, TheModelPageLeadsToAModelThatHearsTheChosenLanguage)
{
    EXPECT_NE(OnboardingContent::modelSubtitle(true).find("пока он не скачан, работает встроенный движок Linux"),
        std::string::npos);
    const std::string russian = OnboardingContent::modelSubtitle(false);
    EXPECT_EQ(russian.find("пока он не скачан"), std::string::npos) << russian;
    EXPECT_NE(russian.find("понимает русский и английский"), std::string::npos) << russian;
    EXPECT_NE(russian.find("Parakeet"), std::string::npos) << russian;
}

TEST(OnboardingContentTest, TheFirstAppearanceRecordsTheQuestionWithoutSwitchingReportsOn)
{
    // The first call marks the question as asked, leaves reports off and returns true; a later
    // call returns false and changes nothing, even with reports switched on.
    AppSettings settings;
    ASSERT_FALSE(settings.general.errorReportsAsked);
    EXPECT_TRUE(OnboardingContent::firstAppearance(settings));
    EXPECT_TRUE(settings.general.errorReportsAsked);
    EXPECT_FALSE(settings.general.sendErrorReports);

    settings.general.sendErrorReports = true;
    const AppSettings before = settings;
    EXPECT_FALSE(OnboardingContent::firstAppearance(settings));
    EXPECT_EQ(settings, before);
}

TEST(OnboardingContentTest, FinishingMarksTheGuideCompleted)
{
    AppSettings settings;
    // finish sets onboardingCompleted.
    OnboardingContent::finish(settings);
    EXPECT_TRUE(settings.general.onboardingCompleted);
}

} // namespace
} // namespace orvane
