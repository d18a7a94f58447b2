/*
 * Tests AppSettings, the whole settings document. It checks its defaults against a golden JSON
 * file, the strict fromJson reader and the tolerant decoder, equality, and how writing treats
 * empty, zero and non-finite values. golden() reads the reference document from a folder fixed by
 * the build. richSettings and WarningLog come from the shared settings fixtures, and WarningLog
 * gathers the warnings that toJson writes while it exists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/tests/settings/SettingsFixtures.h"
#include "core/common/OrvaneError.h"
#include "core/settings/AppSettings.h"

using namespace orvane;
using orvane::test::richSettings;
using orvane::test::WarningLog;

namespace {

json::Value golden()
{
    // An absolute folder from the build: __FILE__ may be relative (ccache
    // rewrites paths under its base folder), and tests run in the build tree.
    auto path = std::filesystem::path(ORVANE_SETTINGS_GOLDEN_DIR) / "default-settings.json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

TEST(AppSettings, DefaultsMatchTheGoldenDocument)
{
    json::Value written = AppSettings().toJson();

    // The default application rules get new identifiers on every run.
    for (auto& rule : written["modes"]["appRules"]) {
        // Each id must still parse as a UUID before it is masked, which is why the golden file can
        // hold the placeholder.
        EXPECT_TRUE(Uuid::parse(rule["id"].get<std::string>())) << rule.dump();
        rule["id"] = "<random>";
    }
    // On failure, dump(2) prints the whole written document indented so that it can be compared
    // with the golden file.
    EXPECT_EQ(written, golden()) << written.dump(2);

    // Whole numbers are written as integers; "revert" is absent, not null.
    for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
             {"recognition", "unloadModelAfterMinutes"}, {"insertion", "restoreDelayMs"}, {"overlay", "previewLines"},
             {"history", "textRetentionDays"}, {"history", "audioRetentionDays"}})
        EXPECT_TRUE(written[section][key].is_number_integer()) << section << "." << key;
    EXPECT_FALSE(written["hotkeys"].contains("revert"));
}

TEST(AppSettings, WritingThenReadingStrictlyGivesTheDocumentBack)
{
    // Both the plain defaults and the fully filled document must come back unchanged after a
    // write, a text dump, a parse and a strict read.
    for (const AppSettings& settings : {AppSettings(), richSettings()}) {
        json::Value reread = json::parse(json::dump(settings.toJson()));
        EXPECT_EQ(AppSettings::fromJson(reread), settings);
    }
    // Reset optional hotkeys are left out of the output, and reading a document without them gives
    // them back reset.
    AppSettings noHotkeys = richSettings();
    noHotkeys.hotkeys.pasteLast.reset();
    noHotkeys.hotkeys.revert.reset();
    json::Value written = noHotkeys.toJson();
    EXPECT_FALSE(written["hotkeys"].contains("pasteLast"));
    EXPECT_FALSE(written["hotkeys"].contains("revert"));
    EXPECT_EQ(AppSettings::fromJson(json::parse(json::dump(written))), noHotkeys);
}

TEST(AppSettings, StrictReadingRejectsMissingSectionsKeysAndWrongTypes)
{
    const json::Value written = AppSettings().toJson();
    // Every section, and every key within it, is required, except hotkeys.pasteLast, which reads
    // as none when it is missing. revert is absent from the default document, so this loop never
    // visits it.
    for (const auto& [section, fields] : written.items()) {
        auto withoutSection = written;
        withoutSection.erase(section);
        EXPECT_THROW(AppSettings::fromJson(withoutSection), OrvaneError) << section;
        for (const auto& [key, value] : fields.items()) {
            auto withoutKey = written;
            withoutKey[section].erase(key);
            if (section == "hotkeys" && key == "pasteLast")
                EXPECT_EQ(AppSettings::fromJson(withoutKey).hotkeys.pasteLast, std::nullopt);
            else
                EXPECT_THROW(AppSettings::fromJson(withoutKey), OrvaneError) << section << "." << key;
        }
    }
    // Each of these makes reading throw: a fraction where a whole count belongs, an anchor name in
    // the wrong letter case, a number as a model in the engine map, and an array at the top level.
    auto wrongType = written;
    wrongType["history"]["textRetentionDays"] = 1.5;
    EXPECT_THROW(AppSettings::fromJson(wrongType), OrvaneError);
    wrongType = written;
    wrongType["overlay"]["anchor"] = "BottomCenter";
    EXPECT_THROW(AppSettings::fromJson(wrongType), OrvaneError);
    wrongType = written;
    wrongType["recognition"]["engineModels"] = json::parse(R"({"cloud.openai": 1})");
    EXPECT_THROW(AppSettings::fromJson(wrongType), OrvaneError);
    EXPECT_THROW(AppSettings::fromJson(json::parse("[]")), OrvaneError);
}

TEST(AppSettings, StrictReadingIgnoresUnknownKeysAndTakesTheFormerPenStyle)
{
    json::Value written = richSettings().toJson();
    written["extra"] = 1;
    written["audio"]["lowerOutputVolume"] = true;
    // The former value "pen" is read as "pencil" and written back as "pencil". Unknown keys at the
    // top, in sections and inside list entries are all ignored.
    written["overlay"]["style"] = "pen";
    written["overlay"]["extra"] = "x";
    written["modes"]["list"][0]["extra"] = false;
    auto read = AppSettings::fromJson(written);
    EXPECT_EQ(read, richSettings()); // whose style is pencil
    EXPECT_EQ(read.toJson()["overlay"]["style"], "pencil");
}

TEST(AppSettings, Equality)
{
    const AppSettings base = richSettings();
    EXPECT_EQ(AppSettings(), AppSettings());

    // Lists compare in order, so swapping two overrides, two modes or two microphones makes the
    // documents unequal.
    AppSettings reordered = base;
    std::swap(reordered.insertion.appOverrides[0], reordered.insertion.appOverrides[1]);
    EXPECT_NE(reordered, base);
    reordered = base;
    std::swap(reordered.modes.list[0], reordered.modes.list[1]);
    EXPECT_NE(reordered, base);
    reordered = base;
    std::swap(reordered.audio.micPriority[0], reordered.audio.micPriority[2]);
    EXPECT_NE(reordered, base);

    // engineModels compares by content, so the order of insertion does not matter.
    AppSettings a;
    AppSettings b;
    a.recognition.engineModels.emplace("x", "1");
    a.recognition.engineModels.emplace("y", "2");
    b.recognition.engineModels.emplace("y", "2");
    b.recognition.engineModels.emplace("x", "1");
    EXPECT_EQ(a, b);

    AppSettings cleared;
    // The default settings carry a pasteLast hotkey, so clearing it makes the document differ.
    cleared.hotkeys.pasteLast.reset();
    EXPECT_NE(cleared, AppSettings());
}

// The empty string in fallbackEngine stands for no fallback. The accessors translate between it
// and nullopt, while the JSON carries only the raw string field.
TEST(AppSettings, FallbackEngineIDTreatsTheEmptyTextAsNone)
{
    RecognitionPrefs prefs;
    EXPECT_EQ(prefs.fallbackEngineID(), "apple.speech");
    prefs.fallbackEngine = "";
    EXPECT_EQ(prefs.fallbackEngineID(), std::nullopt);
    prefs.setFallbackEngineID("cloud.groq");
    EXPECT_EQ(prefs.fallbackEngine, "cloud.groq");
    prefs.setFallbackEngineID(std::nullopt);
    EXPECT_EQ(prefs.fallbackEngine, "");
    json::Value written = prefs.toJson();
    EXPECT_EQ(written["fallbackEngine"], "");
    EXPECT_FALSE(written.contains("fallbackEngineID"));
}

TEST(AppSettings, ZeroHandsFreeSilenceIsStillWritten)
{
    // A zero silence value is written out as 0, not left out as empty.
    EXPECT_EQ(AppSettings().toJson()["audio"]["handsFreeSilenceSeconds"], 0);
}

// The stored format has no place for a non-finite number. Writing replaces it
// by the field's default and says so in the log, so that saving never fails
// and never drops the user's other changes.
TEST(AppSettings, ANonFiniteNumberIsWrittenAsItsDefaultWithAWarning)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    AppSettings settings = richSettings();
    settings.recognition.cloudTimeoutSeconds = nan;
    settings.ai.timeoutSeconds = inf;
    settings.audio.boostTarget = -inf;
    settings.audio.handsFreeSilenceSeconds = nan;
    settings.audio.micPriority[0].lastSeen = inf;

    WarningLog log;
    json::Value written = settings.toJson();
    std::string text = json::dump(written);
    // No null appears anywhere in the text, which shows every non-finite value was replaced.
    EXPECT_EQ(text.find("null"), std::string::npos);
    // The replacements are the field defaults: 15 and 8 seconds, a boost of 1.0 and a silence of
    // 0.
    EXPECT_EQ(written["recognition"]["cloudTimeoutSeconds"], 15);
    EXPECT_EQ(written["ai"]["timeoutSeconds"], 8);
    EXPECT_EQ(written["audio"]["boostTarget"], 1.0);
    EXPECT_EQ(written["audio"]["handsFreeSilenceSeconds"], 0);
    // lastSeen's replacement is checked only to be below -6e10, and its exact value is taken from
    // the output when the expected settings are built.
    EXPECT_LT(written["audio"]["micPriority"][0]["lastSeen"].get<double>(), -6e10);
    // Five fields were replaced, so five warning lines are written, each naming its field.
    EXPECT_EQ(log.lines().size(), 5u);
    for (const char* field : {"recognition.cloudTimeoutSeconds", "ai.timeoutSeconds", "audio.boostTarget",
             "audio.handsFreeSilenceSeconds", "lastSeen"})
        EXPECT_THAT(log.lines(), ::testing::Contains(::testing::HasSubstr(field)));

    // Everything else of the document is saved as it was.
    AppSettings expected = richSettings();
    expected.recognition.cloudTimeoutSeconds = 15;
    expected.ai.timeoutSeconds = 8;
    expected.audio.boostTarget = 1.0;
    expected.audio.handsFreeSilenceSeconds = 0;
    expected.audio.micPriority[0].lastSeen = written["audio"]["micPriority"][0]["lastSeen"].get<double>();
    // The check reads back through decodeTolerant on the dumped text rather than fromJson on the
    // value.
    EXPECT_EQ(AppSettings::decodeTolerant(text), expected);
}

} // namespace
