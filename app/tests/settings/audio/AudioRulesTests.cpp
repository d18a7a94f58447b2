/*
 * Checks the pure rules behind the audio page's sliders and hands-free titles: turning a slider
 * position into a stored fraction, printing it as a percentage, and wording a delay in Russian.
 */
#include <gtest/gtest.h>

#include "app/settings/audio/AudioRules.h"

namespace orvane::settings {
namespace {

TEST(AudioRules, PercentSliderStepsByFiveHundredthsWithinItsRange)
{
    struct Case {
        double position, low, high, stored;
    };
    // Each case is position, low, high, expected. Positions round to the nearest 0.05 with halves
    // going up (0.525 to 0.55, 0.025 to 0.05) and are kept within [low, high], so 0.4 with a low
    // of 0.5 stores 0.5 and 1.2 stores 1.
    for (const Case& c : {Case{0.333, 0, 1, 0.35}, {0.52, 0.5, 1, 0.5}, {0.525, 0.5, 1, 0.55}, {0.4, 0.5, 1, 0.5},
             {1.2, 0, 1, 1}, {0.024, 0, 1, 0}, {0.025, 0, 1, 0.05}}) {
        EXPECT_DOUBLE_EQ(AudioRules::percentFromSlider(c.position, c.low, c.high), c.stored) << c.position;
    }
    EXPECT_EQ(AudioRules::percentText(0.35), "35%");
    EXPECT_EQ(AudioRules::percentText(1), "100%");
    EXPECT_EQ(AudioRules::percentText(0.5), "50%");
    EXPECT_EQ(AudioRules::percentText(0.005), "1%") << "halves away from zero";
}

TEST(AudioRules, HandsFreeTitlesKeepTheFractionOfAStoredValue)
{
    struct Case {
        double seconds;
        const char* title;
    };
    // The noun follows the Russian plural: 2, 3 and 4 share one form and 5 takes another. The
    // fractional values here take the form used for 2 and print with a decimal comma, and 0 reads
    // as off.
    for (const Case& c : {Case{0, "Выключено"}, {1.5, "1,5 секунды"}, {2, "2 секунды"}, {3, "3 секунды"},
             {5, "5 секунд"}, {4, "4 секунды"}, {2.5, "2,5 секунды"}, {2.25, "2,25 секунды"}}) {
        EXPECT_EQ(AudioRules::handsFreeTitle(c.seconds), c.title) << c.seconds;
    }
}


} // namespace
} // namespace orvane::settings
