#pragma once

// The history the history benchmarks load: short dictations of Russian and
// English words, one every 30 seconds up to a minute ago, every thousandth
// with the rare word "Уникальное".

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <unistd.h>

#include "core/common/Json.h"
#include "core/history/HistoryRecord.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SearchIndex.h"

namespace orvane::bench {

inline constexpr int historyRecordCount = 50000;

struct BenchRecordShape {
    // Every third record in "Письмо" instead of "Обычный".
    bool alternatingModes = false;
    // A recording named after the record's id.
    bool withAudioFile = false;
    // Everyday Russian speech (the words of work notes, with the usual short
    // ones between), whose trigrams recur in most records, instead of the
    // small mixed vocabulary.
    bool everydayRussian = false;
};

inline HistoryRecord makeBenchRecord(std::mt19937& random, int index, Date now, BenchRecordShape shape)
{
    static const char* const vocabulary[] = {"встреча", "отчёт", "письмо", "завтра", "проект", "клиент", "договор",
        "срок", "задача", "сегодня", "meeting", "deploy", "review", "ветка", "релиз", "тест", "сборка", "ошибка", "идея",
        "план", "Нужно", "обсудить", "с", "командой", "и", "потом", "the", "release", "notes", "for", "customer",
        "проверить", "исправить", "почту", "вечером", "утром", "согласовать", "бюджет", "презентация", "quarter"};
    static const char* const everyday[] = {"на", "следующей", "неделе", "нужно", "подготовить", "работу",
        "корпоративный", "порядок", "материалы", "договориться", "сотрудники", "отдел", "рассказать", "вопрос", "будет",
        "сделать", "который", "после", "праздник", "собрание", "перенести", "оплату", "торговый", "отправить",
        "коллегам", "директор", "информация", "по", "в", "и", "не", "что", "это", "как", "для", "мы", "я", "он", "все",
        "уже", "ещё", "когда", "время", "тоже", "пожалуйста", "спасибо", "сегодня", "завтра", "вечером", "утром",
        "понедельник", "пятницу", "встреча", "отчёт", "проект", "клиент", "договор", "задача", "срок", "бюджет",
        "презентация", "с", "к", "от", "надо", "говорил", "подробнее", "неделю", "следующий", "работать", "оператор",
        "разговор", "дела", "поставщик", "ответ", "реклама", "партнёры", "обед"};
    const std::span<const char* const> words
        = shape.everydayRussian ? std::span<const char* const>(everyday) : std::span<const char* const>(vocabulary);
    std::uniform_int_distribution<int> word(0, static_cast<int>(words.size()) - 1);
    std::uniform_int_distribution<int> length(10, 40);
    std::string text;
    for (int w = 0, count = length(random); w < count; ++w) {
        if (w)
            text += ' ';
        text += words[word(random)];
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

// A new empty folder under the temporary folder.
inline std::filesystem::path newBenchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// Writes `historyRecordCount` records of `shape`, drawn from `seed`, the
// newest a minute before `now`, into a new history in `folder` in one
// transaction and indexed for search, as a long-used application leaves it; `each` sees every record.
inline void writeBenchHistory(const std::filesystem::path& folder, BenchRecordShape shape, unsigned seed, Date now,
    const std::function<void(const HistoryRecord&)>& each = {})
{
    {
        HistoryStore writer(folder);
        writer.count();
    }
    SQLiteDatabase db(folder / "history.sqlite");
    db.execute("BEGIN");
    std::mt19937 random(seed);
    for (int i = 0; i < historyRecordCount; ++i) {
        const HistoryRecord record = makeBenchRecord(random, i, now, shape);
        const std::string text = json::dump(record.toJson());
        db.execute("INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)",
            {record.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())});
        if (each)
            each(record);
    }
    db.execute("COMMIT");
    // Indexed for search, as a long-used application leaves it.
    SearchIndex::KeyRows keys;
    SearchIndex::prepare(db);
    SearchIndex::refresh(db, keys);
}

} // namespace orvane::bench
