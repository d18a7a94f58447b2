#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/history/HistoryRecord.h"
#include "core/history/InternetDate.h"
#include "core/history/RecordText.h"
#include "core/tests/history/HistoryTestSupport.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// The full reading: the record, or nothing where it throws.
std::optional<HistoryRecord> fullyRead(std::string_view text)
{
    try {
        return HistoryRecord::fromJson(json::parse(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

HistoryRecord everyField()
{
    HistoryRecord record = makeRecord(baseDate + 5, "Итог: «кавычки» \"и\" \\ слэш\nстрока\tтаб", "сырой / текст");
    record.modeID = Uuid::random();
    record.appName = "Редактор";
    record.bundleID = "org.example.Editor";
    record.audioDuration = 12.345678901234567;
    record.processingTime = 1e-7;
    record.audioFile = record.id.string() + ".wav";
    record.inserted = false;
    record.warning = "ИИ-обработка не удалась";
    record.recovered = true;
    record.versions = std::vector<HistoryVersion>{
        {baseDate + 1, "первый", "Первый.", "Чистый текст", Uuid::random(), "cloud.openai"},
        {baseDate + 2, "второй 😀", "Второй.", "Письмо", std::nullopt, "local.parakeet.v3"},
    };
    record.revisedAt = baseDate + 3;
    return record;
}

std::vector<HistoryRecord> records()
{
    HistoryRecord recovered = makeRecord(baseDate, "");
    recovered.engineID.clear();
    recovered.modeName.clear();
    recovered.recovered = true;
    HistoryRecord noVersions = everyField();
    noVersions.versions = std::vector<HistoryVersion>{};
    HistoryRecord wholeNumbers = makeRecord(baseDate - 86400 * 365 * 30, "давно");
    wholeNumbers.audioDuration = 7;
    wholeNumbers.processingTime = 0;
    return {makeRecord(baseDate, "Привет, мир!"), everyField(), recovered, noVersions, wholeNumbers};
}

} // namespace

// What the store writes, the quick reading reads exactly as the full one.
TEST(RecordText, ReadsWhatTheStoreWritesAsTheFullReadingDoes)
{
    for (const HistoryRecord& record : records()) {
        const std::string text = json::dump(record.toJson());
        const auto quick = RecordText::read(text);
        ASSERT_TRUE(quick) << text;
        EXPECT_EQ(*quick, HistoryRecord::fromJson(json::parse(text))) << text;
        EXPECT_EQ(*quick, record) << text;
    }
    // White space, nulls for absent values and any key order read too.
    const HistoryRecord plain = makeRecord(baseDate, "текст");
    json::Value document = plain.toJson();
    document["warning"] = nullptr;
    document["versions"] = nullptr;
    std::string spaced = document.dump(2);
    EXPECT_EQ(RecordText::read(spaced), plain) << spaced;
    EXPECT_EQ(RecordText::read(" \r\n" + spaced + "\t\n"), plain);
}

// Whatever is outside the written form is left to the full reading.
TEST(RecordText, LeavesAnythingElseToTheFullReading)
{
    const std::string good = json::dump(makeRecord(baseDate, "текст").toJson());
    auto with = [&](std::string_view key, std::string_view value) {
        std::string text = good;
        text.insert(text.size() - 1, ",\"" + std::string(key) + "\":" + std::string(value));
        return text;
    };
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"an unknown key", with("future", "1")},
        {"a repeated key", with("inserted", "false")},
        {"a \\u escape", replaced("текст", "\\u0442екст")},
        {"invalid UTF-8", replaced("текст", "\xD1")},
        {"a surrogate in UTF-8", replaced("текст", "\xED\xA0\x80")},
        {"an overlong form", replaced("текст", "\xC0\xAF")},
        {"a control character", replaced("текст", "a\x01")},
        {"trailing text", good + "x"},
        {"a second document", good + "{}"},
        {"a byte order mark", "\xEF\xBB\xBF" + good},
        {"a missing required key", replaced("\"inserted\":true", "\"warning\":\"w\"")},
        {"null where required", replaced("\"inserted\":true", "\"inserted\":null")},
        {"a string for a number", replaced("\"audioDuration\":3.0", "\"audioDuration\":\"3\"")},
        {"a number beyond double", replaced("\"audioDuration\":3.0", "\"audioDuration\":1e400")},
        {"an integer beyond 64 bits", replaced("\"audioDuration\":3.0", "\"audioDuration\":123456789012345678901234")},
        {"a leading zero", replaced("\"audioDuration\":3.0", "\"audioDuration\":03")},
        {"a bad date", replaced("\"date\":\"", "\"date\":\"x")},
        {"a bad id", replaced("\"id\":\"", "\"id\":\"x")},
        {"a list", "[" + good + "]"},
        {"nothing", ""},
    };
    for (const auto& [what, text] : cases)
        EXPECT_EQ(RecordText::read(text), std::nullopt) << what << ": " << text;
}

// Random damage: whenever the quick reading reads a text, the full reading
// reads the same record from it.
TEST(RecordText, NeverReadsDifferentlyFromTheFullReading)
{
    std::mt19937 random(14);
    const std::string alphabet = "{}[]\":,.-+eE0123456789 \\/nulltruefalse\xD0\xB0\xFF";
    int quickReads = 0;
    for (const HistoryRecord& record : records()) {
        const std::string good = json::dump(record.toJson());
        for (int round = 0; round < 400; ++round) {
            std::string text = good;
            for (int hits = 1 + static_cast<int>(random() % 3); hits > 0 && !text.empty(); --hits) {
                const std::size_t at = random() % text.size();
                switch (random() % 3) {
                case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                case 1: text.erase(at, 1 + random() % 4); break;
                default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                }
            }
            const auto quick = RecordText::read(text);
            if (quick) {
                ++quickReads;
                EXPECT_EQ(quick, fullyRead(text)) << text;
            }
        }
    }
    EXPECT_GT(quickReads, 0); // some damage (in a text, say) still reads
}

// Long runs of text are read sixteen bytes at a time: a byte that ends the
// plain run (a quote, a backslash, a control character, a broken, overlong
// or surrogate sequence) is found at every offset of a run, in Latin and in
// Cyrillic text, and the quick reading reads what it reads as the full one.
TEST(RecordText, FindsEveryOddByteInsideLongRunsOfText)
{
    const std::vector<std::string> runs = {
        "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJ",
        "абвгдежзийклмнопрстуфхцчшщъыьэюя",
        "встреча meeting отчёт deploy ёж",
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool quickReads; // what the quick reading must do with it
    };
    const std::vector<Case> cases = {
        {"a quote", "\"", false},
        {"a control character", "\x01", false},
        {"a lone lead byte", "\xD0", false},
        {"a lone continuation byte", "\x80", false},
        {"an overlong lead", "\xC1\xBF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"a byte never in UTF-8", "\xFF", false},
        {"an escaped quote", "\\\"", true},
        {"a line break escape", "\\n", true},
        {"a three-byte letter", "€", true},
        {"a four-byte letter", "😀", true},
        {"DEL", "\x7F", true},
    };
    const std::string placeholder = "\"finalText\":\"x\"";
    const std::string document = json::dump(makeRecord(baseDate, "x").toJson());
    const auto slot = document.find(placeholder);
    ASSERT_NE(slot, std::string::npos);
    for (const std::string& run : runs) {
        for (const Case& c : cases) {
            for (std::size_t at = 0; at <= run.size(); ++at) {
                if (at < run.size() && (static_cast<unsigned char>(run[at]) & 0xC0) == 0x80)
                    continue; // inside a letter: every character boundary is tried
                std::string text = run;
                text.insert(at, c.bytes);
                // The text goes in as written, escapes and broken bytes included.
                std::string damaged = document;
                damaged.replace(slot, placeholder.size(), "\"finalText\":\"" + text + "\"");
                const auto quick = RecordText::read(damaged);
                EXPECT_EQ(quick.has_value(), c.quickReads) << c.what << " at " << at << " of " << run;
                if (quick) {
                    EXPECT_EQ(quick, fullyRead(damaged)) << c.what << " at " << at << " of " << run;
                }
            }
        }
    }
}

// Numbers, dates and ids in every written form read as the full reading
// reads them: those the quick reading takes in place or computes exactly,
// and those it leaves to the general conversion.
TEST(RecordText, ReadsValuesInAnyFormAsTheFullReadingDoes)
{
    const std::string good = json::dump(makeRecord(baseDate, "текст").toJson());
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    std::vector<std::string> texts;
    for (const char* number :
        {"0.1", "0.5", "6.5", "-0.0", "-2.25", "0.30000000000000004", "12345678901234.5", "123456789012345.6",
            "314.9824630889133194", "3875334047727647.7", "0.0000000000000000000001", "1.0000000000000000000001",
            "9007199254740993.5", "1e-7", "2.5E+3", "7", "0", "-0", "18446744073709551615", "4.9406564584124654e-324"})
        texts.push_back(replaced("\"audioDuration\":3.0", std::string("\"audioDuration\":") + number));
    const std::string date = "\"date\":\"" + InternetDate::format(baseDate) + "\"";
    for (const char* other : {"2025-02-25T10:00:00+01:00", "2025-02-25T10:00:00.5Z", "2025-02-25t10:00:00z",
             "2025-02-30T10:00:00Z", "2025-02-25T10:00:00\\u005A", "2025-02-25T10:00:0\\\"Z"})
        texts.push_back(replaced(date, std::string("\"date\":\"") + other + "\""));
    const auto idAt = good.find("\"id\":\"") + 6;
    const std::string id = good.substr(idAt, 36);
    std::string lowerID = id;
    std::transform(lowerID.begin(), lowerID.end(), lowerID.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& other : {lowerID, "{" + id + "}", id.substr(0, 35) + "\\\"", id.substr(0, 30) + "\\u0041A"})
        texts.push_back(replaced("\"id\":\"" + id + "\"", "\"id\":\"" + other + "\""));
    for (const std::string& text : texts) {
        const auto quick = RecordText::read(text);
        const auto full = fullyRead(text);
        if (quick) {
            ASSERT_TRUE(full) << text;
            EXPECT_EQ(*quick, *full) << text;
            EXPECT_EQ(std::signbit(quick->audioDuration), std::signbit(full->audioDuration)) << text;
        }
        // Only escapes are left to the full reading here.
        if (text.find("\\u") == std::string::npos && full) {
            EXPECT_TRUE(quick) << text;
        }
    }
}

// Keys are expected in the order the store writes them; any other order
// reads the same, and a key without its colon is never taken for the next.
TEST(RecordText, ReadsKeysInAnyOrderAndNoKeyWithoutItsColon)
{
    const HistoryRecord record = makeRecord(baseDate, "текст");
    const json::Value document = record.toJson();
    std::string reversed = "{";
    for (auto member = document.items().begin(); member != document.items().end(); ++member) {
        if (reversed.size() > 1)
            reversed.insert(1, ",");
        reversed.insert(1, json::dump(json::Value(member.key())) + ":" + json::dump(member.value()));
    }
    reversed += "}";
    EXPECT_EQ(RecordText::read(reversed), record) << reversed;

    const std::string good = json::dump(document);
    for (const char* key : {"\"audioDuration\"", "\"date\"", "\"id\"", "\"inserted\""}) {
        std::string text = good;
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        text.insert(at, std::string(key) + " "); // "date" "date":…
        EXPECT_EQ(RecordText::read(text), std::nullopt) << text;
        EXPECT_EQ(fullyRead(text), std::nullopt) << text;
    }
}
