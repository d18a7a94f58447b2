/*
 * Maps a setup phase to one bar. The download's reported fraction is clamped to 0…1 and halved
 * when a preparation follows. Preparation then follows a time-based curve from 0.5.
 */
#include "core/engine/ModelSetupProgress.h"

#include <cmath>

namespace orvane::ModelSetupProgress {

double fraction(const Phase& phase, bool needsPreparation)
{
    if (phase.kind == Phase::Kind::downloading) {
        double done = phase.fraction;
        if (!(done > 0))
            done = 0;
        else if (done > 1)
            done = 1;
        return needsPreparation ? done * 0.5 : done;
    }
    const double t = phase.elapsed;
    if (!(t > 0))
        return 0.5;
    // Example: after 300 s the bar is 0.5 + 0.5 × 0.632 ≈ 0.82. The cap of 0.98 is reached near
    // 966 s and held from then on.
    const double value = 0.5 + 0.5 * (1 - std::exp(-t / typicalPreparation));
    return value < preparingCap ? value : preparingCap;
}

std::string text(const Phase& phase, bool needsPreparation)
{
    if (phase.kind == Phase::Kind::downloading) {
        const std::string base = phase.note ? *phase.note : "Скачивание";
        return needsPreparation ? "Шаг 1 из 2 · " + base : base;
    }
    // Whole minutes, truncated; anything that is not a positive finite time
    // reads as less than a minute.
    const double minutes = std::isfinite(phase.elapsed) ? std::trunc(phase.elapsed / 60) : 0;
    // Example: 150 s reads "2 мин". fmin keeps the cast to long long in range.
    const std::string duration
        = minutes > 0 ? std::to_string(static_cast<long long>(std::fmin(minutes, 1e15))) + " мин" : "меньше минуты";
    return "Шаг 2 из 2 · Подготовка под этот компьютер — идёт " + duration
        + ". Только в первый раз, на некоторых компьютерах до 15 минут; пока можно диктовать другой моделью";
}

} // namespace orvane::ModelSetupProgress
