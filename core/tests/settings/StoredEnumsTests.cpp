/*
 * Checks the stored forms of the settings enums: case lists come in declaration order, every case
 * survives a trip through JSON and through its stored name, and strict reading rejects wrong
 * spellings and non-strings. The pill style gets its own test because it reads a former name and
 * falls back to plain on unknown text. A last test pins the engine and provider identifier
 * constants.
 */
#include <gtest/gtest.h>

#include "core/engine/EngineID.h"
#include "core/settings/StoredEnums.h"

using namespace orvane;

TEST(StoredEnums, CaseListsAreInDeclarationOrder)
{
    // The expected arrays are wrapped in parentheses because their braces hold commas that would
    // otherwise split the macro arguments.
    EXPECT_EQ(
        allCases<RecordingStyle>(), (std::array{RecordingStyle::hybrid, RecordingStyle::hold, RecordingStyle::toggle}));
    EXPECT_EQ(allCases<InsertionMethod>(),
        (std::array{InsertionMethod::paste, InsertionMethod::accessibility, InsertionMethod::copyOnly}));
    EXPECT_EQ(allCases<PlaybackAction>(),
        (std::array{PlaybackAction::keep, PlaybackAction::pause, PlaybackAction::lower, PlaybackAction::mute}));
    EXPECT_EQ(allCases<PillStyleID>(), (std::array{PillStyleID::plain, PillStyleID::pencil}));
    EXPECT_EQ(allCases<OverlayAnchor>(),
        (std::array{OverlayAnchor::caret, OverlayAnchor::mouse, OverlayAnchor::bottomCenter}));
}

// Checks two paths for each case: the JSON value read back by enumFromJson, and the bare name read
// back by fromStoredName.
template <typename E>
void expectRoundTrip()
{
    for (E c : allCases<E>()) {
        json::Value v = toJson(c);
        EXPECT_EQ(enumFromJson<E>(v), c) << v.dump();
        EXPECT_EQ(fromStoredName<E>(storedName(c)), c);
    }
}

TEST(StoredEnums, EveryCaseRoundTripsThroughItsStoredName)
{
    expectRoundTrip<RecordingStyle>();
    expectRoundTrip<InsertionMethod>();
    expectRoundTrip<PlaybackAction>();
    expectRoundTrip<PillStyleID>();
    expectRoundTrip<OverlayAnchor>();
    // Pins one exact spelling, so a round trip cannot pass by reading back a wrongly written name.
    EXPECT_EQ(toJson(InsertionMethod::copyOnly).get<std::string>(), "copyOnly");
}

TEST(StoredEnums, StrictReadingRejectsUnknownNamesAndOtherTypes)
{
    // Names are matched by exact case, so "bottomcenter" and "Hold" fail, and numbers and booleans
    // fail too.
    EXPECT_THROW(enumFromJson<OverlayAnchor>(json::Value("bottomcenter")), OrvaneError);
    EXPECT_THROW(enumFromJson<RecordingStyle>(json::Value("Hold")), OrvaneError);
    EXPECT_THROW(enumFromJson<PlaybackAction>(json::Value(1)), OrvaneError);
    EXPECT_THROW(enumFromJson<PillStyleID>(json::Value(true)), OrvaneError);
}

// Unlike the strict enums, unknown or wrongly cased text reads as plain, while non-strings still
// throw (see the bool case above). "pen" reads as pencil but is written back as "pencil", and
// fromStoredName does not know it at all.
TEST(StoredEnums, PillStyleReadsItsFormerNameAndFallsBackToPlain)
{
    const std::vector<std::pair<std::string, PillStyleID>> cases = {
        {"pen", PillStyleID::pencil},
        {"pencil", PillStyleID::pencil},
        {"Pen", PillStyleID::plain},
        {"Pencil", PillStyleID::plain},
        {"plain", PillStyleID::plain},
        {"crayon", PillStyleID::plain},
        {"", PillStyleID::plain},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(enumFromJson<PillStyleID>(json::Value(text)), expected) << text;
    EXPECT_EQ(toJson(enumFromJson<PillStyleID>(json::Value("pen"))).get<std::string>(), "pencil");
    EXPECT_EQ(fromStoredName<PillStyleID>("pen"), std::nullopt);
}

TEST(EngineIDs, CompactAndFullTurboAreDistinct)
{
    EXPECT_NE(EngineID::whisperTurboCompact, EngineID::whisperTurbo);
    // The compact identifier is the full turbo identifier with a size suffix appended.
    EXPECT_EQ(std::string(EngineID::whisperTurbo) + "-632mb", EngineID::whisperTurboCompact);
    EXPECT_EQ(LLMProviderID::appleFoundation, "apple.foundation");
}
