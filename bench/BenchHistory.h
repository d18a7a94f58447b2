#pragma once

// The history the history benchmarks load: short dictations of Russian and
// English words, one every 30 seconds up to a minute ago, every thousandth
// with the rare word "Уникальное".

#include <iterator>
#include <random>
#include <string>

#include "core/history/HistoryRecord.h"

namespace orvane::bench {

inline constexpr int historyRecordCount = 50000;

struct BenchRecordShape {
    // Every third record in "Письмо" instead of "Обычный".
    bool alternatingModes = false;
    // A recording named after the record's id.
    bool withAudioFile = false;
};

inline HistoryRecord makeBenchRecord(std::mt19937& random, int index, Date now, BenchRecordShape shape)
{
    static const char* const vocabulary[] = {"встреча", "отчёт", "письмо", "завтра", "проект", "клиент", "договор",
        "срок", "задача", "сегодня", "meeting", "deploy", "review", "ветка", "релиз", "тест", "сборка", "ошибка", "идея",
        "план", "Нужно", "обсудить", "с", "командой", "и", "потом", "the", "release", "notes", "for", "customer",
        "проверить", "исправить", "почту", "вечером", "утром", "согласовать", "бюджет", "презентация", "quarter"};
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(vocabulary)) - 1);
    std::uniform_int_distribution<int> length(10, 40);
    std::string text;
    for (int w = 0, words = length(random); w < words; ++w) {
        if (w)
            text += ' ';
        text += vocabulary[word(random)];
    }
    if (index % 1000 == 0)
        text += " Уникальное";
    HistoryRecord record{
        .id = Uuid::random(),
        .date = now - (historyRecordCount - index) * 30.0,
        .rawText = text,
        .finalText = text,
        .engineID = "local.parakeet.v3",
        .modeName = shape.alternatingModes && index % 3 == 0 ? "Письмо" : "Обычный",
        .audioDuration = 6.5,
        .processingTime = 0.4,
        .inserted = true,
    };
    if (shape.withAudioFile)
        record.audioFile = record.id.string() + ".wav";
    record.appName = "Текстовый редактор";
    return record;
}

} // namespace orvane::bench
