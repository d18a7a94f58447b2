#include "platform/audio/SoundCues.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace orvane::SoundCues {

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double rate = sampleRate;

std::size_t frames(double seconds)
{
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

// A struck or plucked shape: a linear rise over `attack`, an exponential fall
// with time constant `decay`, and a linear fade to zero over the last `fade`
// seconds of `length`, so that nothing clicks at either end.
double strike(double t, double length, double attack, double decay, double fade)
{
    if (t < 0 || t >= length)
        return 0;
    const double rise = t < attack ? t / attack : 1.0;
    const double end = std::min(1.0, (length - t) / fade);
    return rise * std::exp(-std::max(0.0, t - attack) / decay) * end;
}

// A tone whose frequency follows `hz(t)` and whose partials are
// {multiple of the frequency, amplitude}.
void addTone(std::vector<double>& out, double start, double length, const std::function<double(double)>& hz,
    std::initializer_list<std::pair<double, double>> partials, const std::function<double(double)>& envelope)
{
    double phase = 0;
    const std::size_t first = frames(start);
    const std::size_t count = frames(length);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        for (auto [multiple, amplitude] : partials)
            value += amplitude * std::sin(phase * multiple);
        out[first + i] += value * envelope(t);
        phase += twoPi * hz(t) / rate;
    }
}

// A small bell: a bright partial over an inharmonic one, gone in 150 ms.
std::vector<double> tink()
{
    constexpr double length = 0.15;
    std::vector<double> out(frames(length));
    addTone(
        out, 0, length, [](double) { return 2200.0; }, {{1.0, 1.0}, {2.53, 0.3}},
        [](double t) { return strike(t, length, 0.0015, 0.028, 0.005); });
    return out;
}

// A soft pop: a pure tone that falls quickly from about 900 Hz to 280 Hz.
std::vector<double> pop()
{
    constexpr double length = 0.08;
    std::vector<double> out(frames(length));
    addTone(
        out, 0, length, [](double t) { return 280.0 + 640.0 * std::exp(-t / 0.012); }, {{1.0, 1.0}},
        [](double t) { return strike(t, length, 0.002, 0.016, 0.005); });
    return out;
}

// Two hollow falling notes (G5, then C5), like blowing over a bottle.
std::vector<double> bottle()
{
    constexpr double first = 0.12, second = 0.17, overlap = 0.01;
    std::vector<double> out(frames(first + second - overlap));
    const auto hollow = {std::pair{1.0, 1.0}, std::pair{2.0, 0.15}, std::pair{3.0, 0.08}};
    addTone(
        out, 0, first, [](double) { return 784.0; }, hollow,
        [](double t) { return strike(t, first, 0.01, 0.09, 0.01); });
    addTone(
        out, first - overlap, second, [](double) { return 523.25; }, hollow,
        [](double t) { return strike(t, second, 0.01, 0.09, 0.01); });
    return out;
}

// A low buzz: a square-like D3 made of its odd partials, held for a third of
// a second and released.
std::vector<double> basso()
{
    constexpr double length = 0.35;
    std::vector<double> out(frames(length));
    addTone(
        out, 0, length, [](double) { return 146.83; },
        {{1, 1.0}, {3, 1 / 3.0}, {5, 1 / 5.0}, {7, 1 / 7.0}, {9, 1 / 9.0}, {11, 1 / 11.0}, {13, 1 / 13.0}},
        [](double t) { return strike(t, length, 0.008, 0.25, 0.06); });
    return out;
}

std::vector<double> shape(std::string_view name)
{
    if (name == "Tink")
        return tink();
    if (name == "Pop")
        return pop();
    if (name == "Bottle")
        return bottle();
    if (name == "Basso")
        return basso();
    return {};
}

} // namespace

std::vector<std::int16_t> render(std::string_view name, float volume)
{
    const std::vector<double> wave = shape(name);
    if (wave.empty())
        return {};
    const double level = std::isnan(volume) ? 0.0 : std::clamp(static_cast<double>(volume), 0.0, 1.0);
    double peak = 0;
    for (double v : wave)
        peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0 ? level * peakLevel * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> samples(wave.size());
    std::transform(wave.begin(), wave.end(), samples.begin(),
        [gain](double v) { return static_cast<std::int16_t>(std::lround(v * gain)); });
    return samples;
}

} // namespace orvane::SoundCues
