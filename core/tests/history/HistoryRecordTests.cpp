/*
 * Checks HistoryRecord and InternetDate. InternetDate formats a Date, in seconds from the
 * reference date, as whole-second UTC text and reads only that form, with Z or a numeric offset.
 * keepVersions pushes the previous state into the version list when its content differs.
 * restoreVersion brings a listed version back, and allVersions lists the stored versions plus the
 * current state. Equality and hashing cover every field, telling absent optionals apart from false
 * or empty ones. The JSON tests pin the document format, what survives a round trip, and which
 * damaged documents throw OrvaneError.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/common/Json.h"
#include "core/common/OrvaneError.h"
#include "core/history/HistoryRecord.h"
#include "core/history/InternetDate.h"

using namespace orvane;

namespace {

const Uuid recordID = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const Uuid modeA = *Uuid::parse("11111111-1111-1111-1111-111111111111");
const Uuid modeB = *Uuid::parse("22222222-2222-2222-2222-222222222222");
const Date day0 = 762000000; // 2025-02-25

// Fills the required fields plus modeID and audioFile, leaving versions, revisedAt, recovered and
// the app fields absent.
HistoryRecord sample()
{
    return HistoryRecord{
        .id = recordID,
        .date = day0,
        .rawText = "привет мир",
        .finalText = "Привет, мир!",
        .engineID = "local.parakeet.v3",
        .modeName = "Обычный",
        .modeID = modeA,
        .audioDuration = 2.5,
        .processingTime = 0.75,
        .audioFile = recordID.string() + ".wav",
        .inserted = true,
    };
}

// The record as re-processing leaves it before `keepVersions`: same id and date, new result.
HistoryRecord reprocessed(const HistoryRecord& old, std::string finalText, std::string modeName = "Обычный")
{
    HistoryRecord next = old;
    next.finalText = std::move(finalText);
    next.modeName = std::move(modeName);
    // The version list and revision time are cleared, so keepVersions must rebuild them from the
    // previous record.
    next.versions = std::nullopt;
    next.revisedAt = std::nullopt;
    return next;
}

} // namespace

TEST(InternetDate, WritesWholeSecondsInUtc)
{
    EXPECT_EQ(InternetDate::format(0), "2001-01-01T00:00:00Z");
    // Fractions are dropped toward the earlier second: 0.999 writes as second 0, and -0.5 as the
    // second before the reference.
    EXPECT_EQ(InternetDate::format(0.999), "2001-01-01T00:00:00Z");
    EXPECT_EQ(InternetDate::format(-0.5), "2000-12-31T23:59:59Z");
    EXPECT_EQ(InternetDate::format(*InternetDate::parse("2025-03-01T09:30:00Z")), "2025-03-01T09:30:00Z");
    EXPECT_EQ(InternetDate::format(*InternetDate::parse("2024-02-29T23:59:59Z")), "2024-02-29T23:59:59Z");
    EXPECT_EQ(InternetDate::format(*InternetDate::parse("1969-07-20T20:17:40Z")), "1969-07-20T20:17:40Z");
}

TEST(InternetDate, ReadsOnlyTheInternetForm)
{
    EXPECT_EQ(InternetDate::parse("2001-01-01T00:00:00Z"), 0.0);
    // An offset is subtracted: 03:00 at +03:00 and 19:30 the day before at -04:30 both mean the
    // reference instant, 0.0.
    EXPECT_EQ(InternetDate::parse("2001-01-01T03:00:00+03:00"), 0.0);
    EXPECT_EQ(InternetDate::parse("2000-12-31T19:30:00-04:30"), 0.0);
    // Rejected forms include a missing time or zone, fractional seconds, a space separator, month
    // 13, a 29th of February in a common year, hour 24, a one-digit offset hour, trailing
    // characters, a non-digit year and year zero.
    for (const char* bad : {"", "2001-01-01", "2001-01-01T00:00:00", "2001-01-01T00:00:00.123Z", "2001-01-01 00:00:00Z",
             "2001-13-01T00:00:00Z", "2023-02-29T00:00:00Z", "2001-01-01T24:00:00Z", "2001-01-01T00:00:00+3:00",
             "2001-01-01T00:00:00ZZ", "x001-01-01T00:00:00Z", "0000-01-01T00:00:00Z"})
        EXPECT_FALSE(InternetDate::parse(bad)) << bad;
}

// Every date that reads writes back as the same instant; an offset that moves
// a date past the first or last writable second makes it unreadable instead.
TEST(InternetDate, WhatReadsWritesBackAsTheSameDate)
{
    // Year 1 start and year 9999 end bound what can be written. An offset that moves the instant
    // outside them makes the text unreadable. A -00:59 offset moves 23:00 to 23:59:00 UTC, still
    // inside the range.
    const std::vector<std::pair<const char*, std::optional<const char*>>> cases = {
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:30:00+00:30", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00-01:00", "0001-01-01T01:00:00Z"},
        {"0001-01-01T00:00:00+01:00", std::nullopt},
        {"0001-01-01T00:59:59+01:00", std::nullopt},
        {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
        {"9999-12-31T23:00:00-00:59", "9999-12-31T23:59:00Z"},
        {"9999-12-31T23:59:59-01:00", std::nullopt},
    };
    for (const auto& [text, written] : cases) {
        const auto date = InternetDate::parse(text);
        ASSERT_EQ(date.has_value(), written.has_value()) << text;
        if (date) {
            EXPECT_EQ(InternetDate::format(*date), *written) << text;
            // Whatever was read writes back and reads again as the very same Date.
            EXPECT_EQ(InternetDate::parse(InternetDate::format(*date)), date) << text;
        }
    }
}

TEST(InternetDate, UnwritableDatesBecomeTheReferenceDate)
{
    // NaN and a value too large to write both fall back to Date 0.
    EXPECT_EQ(InternetDate::format(std::nan("")), "2001-01-01T00:00:00Z");
    EXPECT_EQ(InternetDate::format(1e300), "2001-01-01T00:00:00Z");
}

TEST(HistoryRecord, WordCountAndAllVersionsOfAFreshRecord)
{
    HistoryRecord record = sample();
    EXPECT_EQ(record.wordCount(), 2u);
    auto versions = record.allVersions();
    ASSERT_EQ(versions.size(), 1u);
    // Without versions the list holds only the current state, dated by date. Once revisedAt is
    // set, the last entry takes that date instead.
    EXPECT_EQ(versions[0], (HistoryVersion{day0, "привет мир", "Привет, мир!", "Обычный", modeA, "local.parakeet.v3"}));
    record.revisedAt = day0 + 60;
    EXPECT_EQ(record.allVersions().back().date, day0 + 60);
}

TEST(HistoryRecord, KeepVersionsPushesThePreviousStateWhenItDiffers)
{
    HistoryRecord first = sample();
    HistoryRecord second = reprocessed(first, "Второй вариант");
    // The previous state is pushed dated by its own revision time or, having none, its date
    // (day0); the new record's revisedAt becomes the given time.
    second.keepVersions(first, day0 + 100);
    ASSERT_TRUE(second.versions);
    ASSERT_EQ(second.versions->size(), 1u);
    EXPECT_EQ(second.versions->at(0).date, day0);
    EXPECT_EQ(second.versions->at(0).finalText, "Привет, мир!");
    EXPECT_EQ(second.revisedAt, day0 + 100);

    HistoryRecord third = reprocessed(second, "Третий вариант");
    // The carried list grows by one: the first state at day0, then the second at day0 + 100, its
    // revisedAt.
    third.keepVersions(second, day0 + 200);
    ASSERT_EQ(third.versions->size(), 2u);
    EXPECT_EQ(third.versions->at(0).date, day0);
    EXPECT_EQ(third.versions->at(1).date, day0 + 100);
    EXPECT_EQ(third.versions->at(1).finalText, "Второй вариант");
    EXPECT_EQ(third.allVersions().size(), 3u);
    EXPECT_EQ(third.allVersions().back().date, day0 + 200);
}

TEST(HistoryRecord, KeepVersionsComparesTextsModeNameAndEngineOnly)
{
    struct Case {
        const char* what;
        void (*change)(HistoryRecord&);
        bool pushes;
    };
    // Only rawText, finalText, modeName and engineID count as a content change; a new modeID or
    // date alone pushes nothing.
    const Case cases[] = {
        {"final text", [](HistoryRecord& r) { r.finalText += "!"; }, true},
        {"raw text", [](HistoryRecord& r) { r.rawText += "!"; }, true},
        {"mode name", [](HistoryRecord& r) { r.modeName = "Письмо"; }, true},
        {"engine", [](HistoryRecord& r) { r.engineID = "cloud.groq"; }, true},
        {"mode id only", [](HistoryRecord& r) { r.modeID = modeB; }, false},
        {"date only", [](HistoryRecord& r) { r.date += 5; }, false},
        {"nothing", [](HistoryRecord&) {}, false},
    };
    for (const auto& c : cases) {
        HistoryRecord previous = sample();
        HistoryRecord next = previous;
        c.change(next);
        next.keepVersions(previous, day0 + 9);
        EXPECT_EQ(next.versions.has_value(), c.pushes) << c.what;
        // revisedAt is set to the given time whether or not anything was pushed.
        EXPECT_EQ(next.revisedAt, day0 + 9) << c.what;
    }
}

TEST(HistoryRecord, KeepVersionsCarriesTheOldListAndDropsTheNewOnes)
{
    HistoryRecord previous = sample();
    previous.versions = std::vector{HistoryVersion{day0 - 10, "a", "A", "m", std::nullopt, "e"}};
    HistoryRecord next = reprocessed(previous, "Другое");
    next.versions = std::vector{HistoryVersion{day0 - 99, "stale", "stale", "m", std::nullopt, "e"}};
    // The previous record's list is carried and the new record's own list is thrown away, giving
    // "a" plus the previous state.
    next.keepVersions(previous, day0 + 1);
    ASSERT_EQ(next.versions->size(), 2u);
    EXPECT_EQ(next.versions->at(0).rawText, "a");
    EXPECT_EQ(next.versions->at(1).finalText, "Привет, мир!");

    // Unchanged content keeps the carried list and pushes nothing.
    HistoryRecord same = previous;
    same.versions = std::nullopt;
    // With equal content nothing is pushed, but the previous list is still carried.
    same.keepVersions(previous, day0 + 2);
    ASSERT_EQ(same.versions->size(), 1u);
}

TEST(HistoryRecord, KeepVersionsOfAnEmptyPreviousStatePushesNothing)
{
    HistoryRecord previous = sample();
    previous.rawText.clear();
    previous.finalText.clear();
    HistoryRecord next = reprocessed(previous, "Новый текст");
    // A previous state with both texts empty is never pushed, though revisedAt is still set.
    next.keepVersions(previous, day0 + 3);
    EXPECT_FALSE(next.versions);
    EXPECT_EQ(next.revisedAt, day0 + 3);
}

TEST(HistoryRecord, RestoreVersionSwapsTheChosenVersionWithTheCurrentState)
{
    HistoryRecord first = sample();
    HistoryRecord second = reprocessed(first, "Второй", "Письмо");
    second.modeID = modeB;
    second.keepVersions(first, day0 + 100);
    HistoryRecord third = reprocessed(second, "Третий");
    third.keepVersions(second, day0 + 200);

    // Restoring the middle version dates the record by it.
    HistoryRecord restored = third;
    // The chosen version leaves the list and becomes current, with its texts, mode name, mode id
    // and date as revisedAt. The old current state is appended last, dated by its revisedAt (day0
    // + 200).
    restored.restoreVersion(1);
    EXPECT_EQ(restored.finalText, "Второй");
    EXPECT_EQ(restored.modeName, "Письмо");
    EXPECT_EQ(restored.modeID, modeB);
    EXPECT_EQ(restored.revisedAt, day0 + 100);
    ASSERT_EQ(restored.versions->size(), 2u);
    EXPECT_EQ(restored.versions->at(0).finalText, "Привет, мир!");
    EXPECT_EQ(restored.versions->at(1).finalText, "Третий");
    EXPECT_EQ(restored.versions->at(1).date, day0 + 200);

    // Restoring the first state makes it current again.
    restored.restoreVersion(0);
    EXPECT_EQ(restored.finalText, "Привет, мир!");
    EXPECT_EQ(restored.modeID, modeA);
    EXPECT_FALSE(restored.revisedAt);
    ASSERT_EQ(restored.versions->size(), 2u);
    EXPECT_EQ(restored.versions->at(1).finalText, "Второй");
    EXPECT_EQ(restored.versions->at(1).date, day0 + 100);
    EXPECT_EQ(restored.id, first.id);
    EXPECT_EQ(restored.date, first.date);
}

TEST(HistoryRecord, RestoreVersionOutOfRangeChangesNothing)
{
    HistoryRecord first = sample();
    HistoryRecord second = reprocessed(first, "Второй");
    second.keepVersions(first, day0 + 100);
    // With one listed version, -1, 1 and 7 are out of range and leave the record equal; index 0 on
    // a record without versions does nothing too.
    for (std::ptrdiff_t index : {-1, 1, 7}) {
        HistoryRecord copy = second;
        copy.restoreVersion(index);
        EXPECT_EQ(copy, second) << index;
    }
    HistoryRecord plain = sample();
    plain.revisedAt = day0 + 5;
    HistoryRecord copy = plain;
    copy.restoreVersion(0);
    EXPECT_EQ(copy, plain);
}

TEST(HistoryRecord, EqualityAndHashTakeEveryField)
{
    HistoryRecord a = sample();
    HistoryRecord b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<HistoryRecord>{}(a), std::hash<HistoryRecord>{}(b));
    b.recovered = false;
    // recovered false differs from absent, and an empty version list from none.
    EXPECT_NE(a, b); // absent differs from false
    b = a;
    b.versions = std::vector<HistoryVersion>{};
    EXPECT_NE(a, b); // absent differs from an empty list
    b = a;
    // A millisecond difference in date makes records unequal, even though it would not survive
    // JSON.
    b.date += 0.001;
    EXPECT_NE(a, b);
    // Copies and a fresh sample hash and compare equal, so the set keeps one record.
    std::unordered_set<HistoryRecord> set{a, a, sample()};
    EXPECT_EQ(set.size(), 1u);
}

TEST(HistoryRecordJson, WritesTheDocumentFormat)
{
    HistoryRecord record = sample();
    // The quarter second is dropped on writing; ids are written in upper case.
    record.date = *InternetDate::parse("2025-03-01T09:30:00Z") + 0.25;
    record.versions = std::vector{HistoryVersion{day0, "r", "f", "m", std::nullopt, "e"}};
    json::Value document = record.toJson();
    EXPECT_EQ(document["id"], "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(document["date"], "2025-03-01T09:30:00Z");
    EXPECT_EQ(document["modeID"], "11111111-1111-1111-1111-111111111111");
    EXPECT_EQ(document["audioDuration"], 2.5);
    EXPECT_EQ(document["inserted"], true);
    EXPECT_EQ(document["audioFile"], "6F9619FF-8B86-D011-B42D-00C04FC964FF.wav");
    // Absent optionals are left out, never written as null.
    for (const char* key : {"appName", "bundleID", "warning", "recovered", "revisedAt"})
        EXPECT_FALSE(document.contains(key)) << key;
    ASSERT_TRUE(document["versions"].is_array());
    // A version without a modeID leaves the key out rather than writing null.
    EXPECT_FALSE(document["versions"][0].contains("modeID"));
    EXPECT_EQ(document["versions"][0]["date"], InternetDate::format(day0));
}

TEST(HistoryRecordJson, RoundTripKeepsEverythingButFractionsOfSeconds)
{
    HistoryRecord record = sample();
    record.appName = "Текстовый редактор";
    record.bundleID = "org.example.editor";
    record.warning = "Текст скопирован";
    record.recovered = true;
    record.versions = std::vector{HistoryVersion{day0 - 50, "r", "f", "m", modeB, "e"}};
    record.revisedAt = day0 + 30;
    // Every optional is set, and the record survives a round trip through text unchanged.
    EXPECT_EQ(HistoryRecord::fromJson(json::parse(json::dump(record.toJson()))), record);

    HistoryRecord fractional = record;
    fractional.date += 0.5;
    HistoryRecord back = HistoryRecord::fromJson(fractional.toJson());
    EXPECT_NE(back, fractional);
    // Half a second added to a whole-second date is lost, so the date read back is day0 and the
    // records differ.
    EXPECT_EQ(back.date, day0);
}

TEST(HistoryRecordJson, WritesNonFiniteDurationsAsZero)
{
    HistoryRecord record = sample();
    record.audioDuration = std::numeric_limits<double>::infinity();
    record.processingTime = std::nan("");
    // JSON text cannot hold infinity or NaN, so both durations are written as 0 and read back as
    // 0.
    std::string text = json::dump(record.toJson());
    HistoryRecord back = HistoryRecord::fromJson(json::parse(text));
    EXPECT_EQ(back.audioDuration, 0);
    EXPECT_EQ(back.processingTime, 0);
}

TEST(HistoryRecordJson, ReadsOptionalMembersAsAbsentAndIgnoresUnknownOnes)
{
    json::Value document = sample().toJson();
    // A null optional reads as absent, a missing one likewise, and an unknown member is ignored.
    document["modeID"] = nullptr;
    document["appName"] = nullptr;
    document["futureMember"] = {1, 2, 3};
    document.erase("audioFile");
    HistoryRecord record = HistoryRecord::fromJson(document);
    EXPECT_FALSE(record.modeID);
    EXPECT_FALSE(record.appName);
    EXPECT_FALSE(record.audioFile);
    EXPECT_FALSE(record.recovered);
    EXPECT_EQ(record.finalText, "Привет, мир!");

    // Lower-case ids are read and give the same Uuid.
    document["id"] = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    EXPECT_EQ(HistoryRecord::fromJson(document).id, recordID);
}

TEST(HistoryRecordJson, UnreadableDocuments)
{
    const json::Value good = sample().toJson();
    struct Case {
        const char* what;
        void (*damage)(json::Value&);
    };
    // A missing or mistyped required member, an unparsable id, date or revisedAt, and a malformed
    // version list all throw. So does a date with fractional seconds, which writing never
    // produces, and a document that is not an object.
    const Case cases[] = {
        {"no inserted", [](json::Value& d) { d.erase("inserted"); }},
        {"inserted as number", [](json::Value& d) { d["inserted"] = 1; }},
        {"duration as string", [](json::Value& d) { d["audioDuration"] = "2.5"; }},
        {"null required text", [](json::Value& d) { d["rawText"] = nullptr; }},
        {"no id", [](json::Value& d) { d.erase("id"); }},
        {"bad id", [](json::Value& d) { d["id"] = "not-a-uuid"; }},
        {"bad mode id", [](json::Value& d) { d["modeID"] = "xyz"; }},
        {"fractional date", [](json::Value& d) { d["date"] = "2025-03-01T09:30:00.123Z"; }},
        {"date as number", [](json::Value& d) { d["date"] = 762000000; }},
        {"bad revisedAt", [](json::Value& d) { d["revisedAt"] = "yesterday"; }},
        {"recovered as text", [](json::Value& d) { d["recovered"] = "true"; }},
        {"versions as object", [](json::Value& d) { d["versions"] = json::Value::object(); }},
        {"broken version",
            [](json::Value& d) {
                d["versions"] = json::Value::array({{{"date", "x"}}});
            }},
        {"not an object", [](json::Value& d) { d = json::Value::array(); }},
    };
    for (const auto& c : cases) {
        json::Value document = good;
        c.damage(document);
        EXPECT_THROW(HistoryRecord::fromJson(document), OrvaneError) << c.what;
    }
}
