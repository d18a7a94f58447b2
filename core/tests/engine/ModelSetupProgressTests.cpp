/*
 * Tests ModelSetupProgress, which maps a download or preparation phase to a bar fraction and a
 * status line. When preparation follows, downloading fills the first half of the bar. Preparation
 * then rises from 0.5 along an exponential toward a cap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/engine/ModelSetupProgress.h"

using namespace orvane;
using Phase = ModelSetupProgress::Phase;

TEST(ModelSetupProgress, Fraction)
{
    struct Case {
        Phase phase;
        bool needsPreparation;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Download fractions are clamped to 0..1, with NaN read as 0, before halving: 1.7 gives 0.5.
    // Preparing follows 0.5 + 0.5(1 − e^(−t/300)) with or without the download step, and negative
    // or NaN elapsed time counts as 0.
    const Case cases[] = {
        {Phase::downloading(0.4), true, 0.2},
        {Phase::downloading(0.4), false, 0.4},
        {Phase::downloading(1.7), false, 1.0},
        {Phase::downloading(1.7), true, 0.5},
        {Phase::downloading(-0.1), false, 0},
        {Phase::downloading(nan), true, 0},
        {Phase::preparing(0), false, 0.5},
        {Phase::preparing(-5), true, 0.5},
        {Phase::preparing(nan), true, 0.5},
        {Phase::preparing(300), true, 0.5 + 0.5 * (1 - std::exp(-1.0))},
        {Phase::preparing(10000), false, 0.98},
        {Phase::preparing(std::numeric_limits<double>::infinity()), false, 0.98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fraction " << c.phase.fraction << " elapsed " << c.phase.elapsed);
        EXPECT_NEAR(ModelSetupProgress::fraction(c.phase, c.needsPreparation), c.expected, 1e-12);
    }
    // The cap is reached at about 966 s and the bar never moves back.
    EXPECT_LT(ModelSetupProgress::fraction(Phase::preparing(950), true), 0.98);
    EXPECT_EQ(ModelSetupProgress::fraction(Phase::preparing(970), true), 0.98);
}

TEST(ModelSetupProgress, Text)
{
    const std::string preparing = "Шаг 2 из 2 · Подготовка под этот компьютер — идёт ";
    const std::string tail = ". Только в первый раз, на некоторых компьютерах до 15 минут; пока можно диктовать другой "
                             "моделью";
    struct Case {
        Phase phase;
        bool needsPreparation;
        std::string expected;
    };
    // The step prefix appears only when preparation follows. A download note replaces the default
    // word. Elapsed time shows whole minutes (125 s gives 2), and under 60 s, negative or NaN time
    // gives the under-a-minute phrase.
    const Case cases[] = {
        {Phase::downloading(0.3), true, "Шаг 1 из 2 · Скачивание"},
        {Phase::downloading(0.3), false, "Скачивание"},
        {Phase::downloading(0.3, "120 МБ из 600 МБ"), false, "120 МБ из 600 МБ"},
        {Phase::downloading(0.3, "120 МБ из 600 МБ"), true, "Шаг 1 из 2 · 120 МБ из 600 МБ"},
        {Phase::preparing(59.9), true, preparing + "меньше минуты" + tail},
        {Phase::preparing(125), false, preparing + "2 мин" + tail},
        {Phase::preparing(-3), false, preparing + "меньше минуты" + tail},
        {Phase::preparing(std::numeric_limits<double>::quiet_NaN()), false, preparing + "меньше минуты" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ModelSetupProgress::text(c.phase, c.needsPreparation), c.expected);
    }
}
