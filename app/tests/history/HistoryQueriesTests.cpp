// What the history window offers in its menus, and the re-run menu's states.

#include <gtest/gtest.h>

#include "app/history/HistoryQueries.h"
#include "app/history/RerunMenu.h"

namespace orvane::history {
namespace {

// Makes a record with only an id, a mode name, an optional mode id and a non-empty raw text. It
// has no date, final text or audio.
HistoryRecord withMode(std::string modeName, std::optional<Uuid> modeID = std::nullopt)
{
    HistoryRecord r;
    r.id = Uuid::random();
    r.modeName = std::move(modeName);
    r.modeID = modeID;
    r.rawText = "сырой";
    return r;
}

// Copies the clean mode and gives the copy a fresh id, so two modes made with the same name are
// still told apart by id.
Mode mode(std::string name, Mode::Input input = Mode::Input::voice)
{
    Mode m = Mode::clean();
    m.id = Uuid::random();
    m.name = std::move(name);
    m.input = input;
    return m;
}

TEST(HistoryQueries, ModeNamesPutConfiguredModesFirstThenTheRestInCodeOrder)
{
    const std::vector<Mode> modes = {mode("Письмо"), mode("Чистый"), mode("Неиспользуемый")};
    // The used names include a name that no configured mode has, an empty name and a Latin name.
    // The expected result keeps the configured names in the order of modes and drops the unused
    // configured mode and the empty name. It then adds the rest, with Zeta before the Cyrillic
    // name.
    const std::set<std::string> used = {"Чистый", "Старое имя", "", "Письмо", "Zeta"};
    EXPECT_EQ(HistoryQueries::modeNamesInHistory(used, modes),
        (std::vector<std::string>{"Письмо", "Чистый", "Zeta", "Старое имя"}));
    // With no names in use the result is empty, even though modes are configured.
    EXPECT_TRUE(HistoryQueries::modeNamesInHistory({}, modes).empty());
}

TEST(HistoryQueries, VoiceModesLeaveOutSelectionModes)
{
    Mode unset = mode("Без входа");
    // A mode whose input is unset still counts as a voice mode.
    unset.input.reset();
    const std::vector<Mode> modes = {mode("Голос"), mode("Выделение", Mode::Input::selection), unset};
    // Only the selection mode is dropped, and the remaining modes keep their order.
    const auto voice = HistoryQueries::voiceModes(modes);
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice[0].name, "Голос");
    EXPECT_EQ(voice[1].name, "Без входа");
}

TEST(HistoryQueries, UsableEnginesKeepCatalogOrder)
{
    const std::vector<std::string> catalog = {"a", "b", "c"};
    // The predicate rejects b, so a and c stay in catalog order. A predicate that rejects every
    // engine gives an empty list.
    EXPECT_EQ(HistoryQueries::usableEngines(catalog, [](const std::string& id) { return id != "b"; }),
        (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(HistoryQueries::usableEngines(catalog, [](const std::string&) { return false; }).empty());
}

TEST(HistoryQueries, ShownAndRestoredVersionsAreClamped)
{
    const Uuid id = Uuid::random();
    // With three versions the newest index is 2, and that index is shown when the map has no entry
    // for the record.
    EXPECT_EQ(HistoryQueries::shownIndex({}, id, 3), 2u);
    EXPECT_EQ(HistoryQueries::shownIndex({{id, 1}}, id, 3), 1u);
    // A stored index past the end, here 7, is clamped to the newest index, 2.
    EXPECT_EQ(HistoryQueries::shownIndex({{id, 7}}, id, 3), 2u);
    // An entry for another record is ignored.
    EXPECT_EQ(HistoryQueries::shownIndex({{Uuid::random(), 0}}, id, 3), 2u);

    HistoryRecord r = withMode("Чистый");
    // A record with no versions has nothing to restore.
    EXPECT_EQ(HistoryQueries::restoreIndex(r, 0), std::nullopt);
    r.versions = std::vector<HistoryVersion>{HistoryVersion{}, HistoryVersion{}};
    // With two stored versions, shown index 0 restores 0, and every higher index, even one past
    // the end, restores 1.
    const std::pair<std::size_t, std::ptrdiff_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {9, 1}};
    for (const auto& [shown, restored] : cases)
        EXPECT_EQ(HistoryQueries::restoreIndex(r, shown), restored) << shown;
}

TEST(RerunMenu, StatesFollowTheAudioAndTheRawText)
{
    const Mode clean = mode("Чистый");
    const Mode letter = mode("Письмо");
    const Mode twin = mode("Чистый"); // another mode with the same name
    const std::vector<Mode> modes = {clean, letter, twin};
    const std::vector<std::string> engines = {"local.parakeet.v3", "cloud.groq"};
    auto title = [](const std::string& id) { return id == "cloud.groq" ? std::string("Groq") : id; };

    // Each case gives the record, whether it has audio, the expected checked flag for each of the
    // three modes, and whether the mode and engine items are enabled.
    struct Case {
        const char* name;
        HistoryRecord record;
        bool hasAudio;
        std::vector<bool> checked;
        bool modesEnabled;
        bool enginesEnabled;
    };
    // byID carries clean's id, so only clean is checked, even though twin has the same name.
    HistoryRecord byID = withMode("Чистый", clean.id);
    // byName has no mode id, so both modes named Чистый are checked by name.
    HistoryRecord byName = withMode("Чистый");
    HistoryRecord nothing = withMode("Письмо", letter.id);
    // With no raw text and no audio there is nothing to re-run, so the modes and engines are
    // disabled, while the mode is still checked by its id.
    nothing.rawText.clear();
    // The id matches none of the modes and the name is not in use, so no mode is checked.
    HistoryRecord gone = withMode("Удалённый", Uuid::random());
    const Case cases[] = {
        {"audio", byID, true, {true, false, false}, true, true},
        {"no audio, raw text", byID, false, {true, false, false}, true, false},
        {"by name", byName, true, {true, false, true}, true, true},
        {"neither audio nor raw", nothing, false, {false, true, false}, false, false},
        {"deleted mode", gone, true, {false, false, false}, true, true},
    };
    for (const auto& c : cases) {
        const RerunMenu menu = RerunMenu::of(c.record, c.hasAudio, modes, engines, title);
        ASSERT_EQ(menu.modes.size(), 3u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(menu.modes[i].checked, c.checked[i]) << c.name << " " << i;
            EXPECT_EQ(menu.modes[i].enabled, c.modesEnabled) << c.name;
        }
        EXPECT_EQ(menu.enginesEnabled, c.enginesEnabled) << c.name;
        // The engine items and their titles come from engines and title whatever the record is.
        // Only enginesEnabled changes with the audio.
        EXPECT_EQ(menu.engines,
            (std::vector<RerunMenu::EngineItem>{{"local.parakeet.v3", "local.parakeet.v3"}, {"cloud.groq", "Groq"}}))
            << c.name;
    }
    // An empty engine list gives an empty engine menu.
    EXPECT_TRUE(RerunMenu::of(byID, true, modes, {}, title).engines.empty());
}

} // namespace
} // namespace orvane::history
