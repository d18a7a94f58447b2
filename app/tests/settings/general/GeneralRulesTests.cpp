/*
 * Table tests for GeneralRules, the pure helpers behind the General page: rounding the
 * restore-delay slider, titles for the number of preview lines, and the line count the menu shows
 * while the preview is off.
 */
#include <gtest/gtest.h>

#include "app/settings/general/GeneralRules.h"

namespace orvane::settings {
namespace {

TEST(GeneralRules, DelaySliderStoresMultiplesOfFiftyWithinItsRange)
{
    struct Case {
        double position;
        std::int64_t stored;
    };
    // Each position rounds to the nearest multiple of 50, with halves going up: 173 gives 150, 175
    // gives 200, 1024.9 gives 1000 and 1025 gives 1050. The result is then clamped to 150..2000,
    // so 100 gives 150 and 2600 gives 2000. NaN gives the lower bound, 150.
    for (const Case& c : {Case{173, 150}, {175, 200}, {2000, 2000}, {150, 150}, {1024.9, 1000}, {1025, 1050},
             {100, 150}, {2600, 2000}, {std::numeric_limits<double>::quiet_NaN(), 150}}) {
        EXPECT_EQ(GeneralRules::restoreDelayFromSlider(c.position), c.stored) << c.position;
    }
    EXPECT_EQ(GeneralRules::restoreDelayText(150), "150 мс");
    EXPECT_EQ(GeneralRules::restoreDelayText(2000), "2000 мс");
}

TEST(GeneralRules, PreviewLineTitlesFollowRussianNumberAgreement)
{
    struct Case {
        int lines;
        const char* title;
    };
    // Zero gets the "off" title. 1 takes the singular noun, 2 to 4 take the form for few, and 5
    // and 7 take the plural form for many.
    for (const Case& c : {Case{0, "Не показывать"}, {1, "1 строка"}, {2, "2 строки"}, {3, "3 строки"}, {4, "4 строки"},
             {5, "5 строк"}, {7, "7 строк"}}) {
        EXPECT_EQ(GeneralRules::previewLinesTitle(c.lines), c.title) << c.lines;
    }
}

TEST(GeneralRules, TheMenuShowsNoLinesWhileThePreviewIsOff)
{
    // A stored count of 3 is hidden as 0 while the live preview is off, and shown again as soon as
    // the preview is on.
    OverlayPrefs overlay;
    overlay.previewLines = 3;
    overlay.showLivePreview = false;
    EXPECT_EQ(GeneralRules::shownPreviewLines(overlay), 0);
    overlay.showLivePreview = true;
    EXPECT_EQ(GeneralRules::shownPreviewLines(overlay), 3);
}

} // namespace
} // namespace orvane::settings
