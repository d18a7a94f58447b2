// One frame of the recording pill as the meter moves: each iteration pushes a
// new level (the model's update) and draws the whole pill into an image, in
// the plain and in the pencil style. The budget is one frame at 60 Hz
// (16.7 ms); the baseline fills the same image without drawing the pill.

#include "app/overlay/OverlayView.h"
#include "app/overlay/logic/OverlayModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using orvane::overlay::OverlayModel;
using orvane::overlay::OverlayView;

void recording(OverlayModel& model, orvane::PillStyleID style)
{
    model.setStyle(style);
    model.resetForRecording();
    model.setModeName("Чистый текст");
    model.setElapsed(42);
}

void drawFrame(benchmark::State& state, orvane::PillStyleID style, bool live)
{
    OverlayModel model([] { return 0.0; });
    recording(model, style);
    if (live) {
        model.setTextAbove(false);
        model.setLiveFinal("Сегодня мы обсудим планы на следующую неделю");
        model.setLiveVolatile("и распределим задачи");
    }
    OverlayView view(model);
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        model.pushLevel(static_cast<float>(0.5 + 0.5 * std::sin(n++ * 0.7)));
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 1000.0 / 60.0;
}

void BM_Baseline_FillOnly(benchmark::State& state)
{
    QImage image(412, 72, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PlainRecordingFrame(benchmark::State& state)
{
    drawFrame(state, orvane::PillStyleID::plain, false);
}
void BM_PencilRecordingFrame(benchmark::State& state)
{
    drawFrame(state, orvane::PillStyleID::pencil, false);
}
void BM_PlainLivePreviewFrame(benchmark::State& state)
{
    drawFrame(state, orvane::PillStyleID::plain, true);
}
void BM_PencilLivePreviewFrame(benchmark::State& state)
{
    drawFrame(state, orvane::PillStyleID::pencil, true);
}

BENCHMARK(BM_Baseline_FillOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRecordingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PencilRecordingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLivePreviewFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PencilLivePreviewFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
