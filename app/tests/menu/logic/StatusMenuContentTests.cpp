/*
 * Tests that build the tray's status menu from a fake host and a test environment, then check the
 * items' titles, order, states and shortcuts, and what each item's action does when invoked. The
 * fixture wires the environment's callbacks into its own vectors and into the host's call log, so
 * after a click a test can read both host actions and environment effects. Several tests change
 * the host after building to show that an action reads the host's state at the click, not at build
 * time. A separate class switches the process to an English locale to show that record times do
 * not follow the system language.
 */
#include "app/menu/logic/StatusMenuContent.h"

#include "app/menu/logic/MenuText.h"

#include <clocale>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "FakeStatusMenuHost.h"
#include "app/history/DateTexts.h"
#include "core/queries/CoreTexts.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"

namespace orvane::menu {
namespace {

using test::FakeStatusMenuHost;
using Phase = overlay::OverlayModel::Phase;
using Kind = MenuItem::Kind;

// 800000000 is 22400 seconds past a UTC midnight, that is 06:13:20, so a record one hour earlier
// is still today and one a full day earlier falls on yesterday.
constexpr Date now = 800000000; // a fixed moment; the records are made before it

struct Explained {
    std::vector<std::string> texts;
};

class StatusMenuContent : public ::testing::Test {
protected:
    // Each call makes fresh callbacks bound to this fixture. pickFile logs into host.calls rather
    // than a vector of its own, so its order against the host's actions can be checked.
    MenuEnvironment environment()
    {
        MenuEnvironment e;
        e.releaseNotesTitle = "Что нового";
        e.updatesTitle = "Проверить обновления…";
        e.now = now;
        e.timeZone = "UTC";
        e.copyPlainText = [this](const std::string& text) { copied.push_back(text); };
        e.pickFile = [this] { host.calls.push_back("pickFile"); };
        e.explain = [this](const std::string& title, const std::string& detail) {
            explained.push_back(title + " / " + detail);
        };
        return e;
    }
    Menu build() { return buildStatusMenu(host, environment()); }

    // Matches by title prefix and returns the first hit. On a miss it records a failure and
    // returns a static empty item, so the caller still gets a valid reference and the test goes on
    // instead of crashing.
    static const MenuItem& find(const std::vector<MenuItem>& items, std::string_view prefix)
    {
        for (const auto& item : items)
            if (item.title.rfind(prefix, 0) == 0)
                return item;
        ADD_FAILURE() << "no item starting with " << prefix;
        static const MenuItem none;
        return none;
    }
    // Separators have no title to compare, so they appear as "---" in the expected lists.
    static std::vector<std::string> titles(const std::vector<MenuItem>& items)
    {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.kind == Kind::separator ? "---" : item.title);
        return out;
    }
    // A fresh random id per record keeps records distinct even when their texts and dates match.
    static HistoryRecord record(std::string text, Date date)
    {
        HistoryRecord r;
        r.id = Uuid::random();
        r.finalText = std::move(text);
        r.date = date;
        return r;
    }

    FakeStatusMenuHost host;
    std::vector<std::string> copied;
    std::vector<std::string> explained;
};

TEST_F(StatusMenuContent, ListsItsItemsInOrderWithoutAHealthLineWhenHealthy)
{
    const Menu menu = build();
    const std::string& engine = host.document.recognition.activeEngineID;
    // The expected language title is derived through the same catalog calls for the default engine
    // and its model, so the test follows the catalog's defaults instead of naming a language.
    const LanguageSet spoken
        = EngineCatalog::languageSupport(engine, ModelChoice::modelForEngine(host.document, engine))
              .normalized(host.document.recognition.language);
    const std::string model = "Модель: " + EngineCatalog::info(host.document.recognition.activeEngineID)->name;
    EXPECT_EQ(titles(menu),
        (std::vector<std::string>{"Начать диктовку", "---", model, "Режим: Чистый текст",
            "Язык: " + CoreTexts::title(spoken), "---", "Недавнее", "Вставить последнее ещё раз", "---", "Словарь…",
            "Распознать аудиофайл…", "Настройки…", "Что нового", "Проверить обновления…", "---", "Выйти из Orvane"}));
    EXPECT_EQ(menu[0].symbol, "mic");
    EXPECT_EQ(find(menu, "Настройки").shortcut, (MenuShortcut{U',', HotkeyModifiers::control}));
    EXPECT_EQ(find(menu, "Выйти").shortcut, (MenuShortcut{U'q', HotkeyModifiers::control}));
}

TEST_F(StatusMenuContent, AHealthProblemComesFirstAndOpensThePermissions)
{
    host.problem = "Нет доступа: микрофон";
    const Menu menu = build();
    ASSERT_GE(menu.size(), 3u);
    EXPECT_EQ(menu[0].title, "Нет доступа: микрофон");
    EXPECT_EQ(menu[0].symbol, "exclamationmark.triangle");
    EXPECT_EQ(menu[1].kind, Kind::separator);
    EXPECT_EQ(menu[2].title, "Начать диктовку");
    menu[0].action();
    EXPECT_EQ(host.calls, std::vector<std::string>{"fix health"});
}

TEST_F(StatusMenuContent, StartStopFollowsThePhaseAndActsOnTheStateAtTheClick)
{
    struct Case {
        Phase phase;
        DictationState state;
        std::string title;
        std::string symbol;
        std::vector<std::string> calls;
        bool explains;
    };
    // In the two busy rows the item keeps the start title and icon, but the click calls nothing on
    // the host and gives exactly one explanation instead.
    const std::vector<Case> cases{
        {Phase::hidden, DictationState::idle, "Начать диктовку", "mic", {"start"}, false},
        {Phase::done, DictationState::idle, "Начать диктовку", "mic", {"start"}, false},
        {Phase::recording, DictationState::recording, "Остановить запись", "stop.circle", {"stop"}, false},
        {Phase::processing, DictationState::processing, "Начать диктовку", "mic", {}, true},
        {Phase::transcribing, DictationState::processing, "Начать диктовку", "mic", {}, true},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        explained.clear();
        host.phase = c.phase;
        host.state = c.state;
        const Menu menu = build();
        EXPECT_EQ(menu[0].title, c.title);
        EXPECT_EQ(menu[0].symbol, c.symbol);
        menu[0].action();
        EXPECT_EQ(host.calls, c.calls) << c.title;
        EXPECT_EQ(explained.size(), c.explains ? 1u : 0u) << c.title;
    }
    // explained is cleared for each row, so this is the message from the last busy row,
    // transcribing.
    EXPECT_EQ(explained.front(), std::string(busyTitle) + " / " + busyDetail);
}

TEST_F(StatusMenuContent, StartStopLooksAtTheStateWhenClickedNotWhenBuilt)
{
    // The menu is built while idle, and the state turns to recording only afterwards; the click
    // must still stop, not start.
    const Menu menu = build();
    host.state = DictationState::recording;
    menu[0].action();
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
}

TEST_F(StatusMenuContent, ShortcutsComeFromTheHotkeys)
{
    struct Case {
        HotkeySpec main;
        std::optional<HotkeySpec> pasteLast;
        std::optional<MenuShortcut> start;
        std::optional<MenuShortcut> paste;
    };
    // Key code 97 with shift gives the same character as f6, with shift. A lone modifier as either
    // hotkey, such as rightOption or rightCommand, gives no shortcut, and with no paste hotkey at
    // all the paste item has none.
    const std::vector<Case> cases{
        {HotkeySpec::f6, HotkeySpec(97, HotkeyModifiers::shift), MenuShortcut{U'\uF709', {}},
            MenuShortcut{U'\uF709', HotkeyModifiers::shift}},
        {HotkeySpec::rightOption, std::nullopt, std::nullopt, std::nullopt},
        {HotkeySpec(40, HotkeyModifiers::control | HotkeyModifiers::shift), HotkeySpec(ModifierKey::rightCommand),
            MenuShortcut{U'k', HotkeyModifiers::control | HotkeyModifiers::shift}, std::nullopt},
    };
    for (const auto& c : cases) {
        host.document.hotkeys.main = c.main;
        host.document.hotkeys.pasteLast = c.pasteLast;
        const Menu menu = build();
        EXPECT_EQ(menu[0].shortcut, c.start);
        EXPECT_EQ(find(menu, "Вставить последнее").shortcut, c.paste);
    }
}

TEST_F(StatusMenuContent, WithoutRecentRecordsTheSubmenuSaysWhereTheyWillAppear)
{
    const Menu menu = build();
    const MenuItem& recent = find(menu, "Недавнее");
    EXPECT_EQ(recent.kind, Kind::submenu);
    EXPECT_EQ(recent.symbol, "clock");
    ASSERT_EQ(recent.children.size(), 3u);
    EXPECT_EQ(recent.children[0], MenuItem::text("Здесь появятся последние диктовки"));
    EXPECT_FALSE(recent.children[0].enabled);
    EXPECT_EQ(recent.children[1].kind, Kind::separator);
    EXPECT_EQ(recent.children[2].title, "Вся история…");
    EXPECT_EQ(recent.children[2].shortcut, (MenuShortcut{U'h', HotkeyModifiers::control}));
    // The whole-history item calls openHistory with no record, which the fake logs as a bare
    // "history".
    recent.children[2].action();
    EXPECT_EQ(host.calls, std::vector<std::string>{"history"});
    // With nothing recorded there is nothing to paste, so the item is disabled.
    EXPECT_FALSE(find(menu, "Вставить последнее").enabled);
}

TEST_F(StatusMenuContent, OnlyTheTenNewestOfTwelveRecordsAreListed)
{
    // Records are added newest first, one minute apart, so the first ten children must be records
    // 0 to 9 in host order, and records 10 and 11 are left out.
    for (int i = 0; i < 12; ++i)
        host.records.push_back(record("запись " + std::to_string(i), now - 60 * i));
    const Menu menu = build();
    const MenuItem& recent = find(menu, "Недавнее");
    ASSERT_EQ(recent.children.size(), 12u); // ten records, a separator, the whole history
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(recent.children[static_cast<std::size_t>(i)].title, "запись " + std::to_string(i));
    EXPECT_EQ(recent.children[10].kind, Kind::separator);
    const MenuItem& paste = find(menu, "Вставить последнее");
    EXPECT_TRUE(paste.enabled);
    paste.action();
    EXPECT_EQ(host.calls, std::vector<std::string>{"pasteLast"});
}

TEST_F(StatusMenuContent, ARecordShowsASnippetItsTimeAndCopiesItsWholeTextAsItWas)
{
    const std::string longText = "Первая строка диктовки\nвторая строка, которая длиннее сорока восьми знаков";
    host.records = {record(longText, now - 3600), record("", now - 86400)};
    const Menu menu = build();
    const MenuItem& recent = find(menu, "Недавнее");
    const MenuItem& first = recent.children[0];
    EXPECT_EQ(first.title, snippet(longText, 48));
    EXPECT_EQ(first.tooltip, "Нажми, чтобы скопировать:\n" + longText);
    // A record one hour before now is today, so the badge is a time, computed here with the same
    // MenuTimes the menu uses.
    EXPECT_EQ(first.badge, MenuTimes("UTC").text(now - 3600, now));
    const MenuItem& empty = recent.children[1];
    // Empty text is shown as a dash in both title and tooltip, yet the copy action below passes
    // the empty text as stored.
    EXPECT_EQ(empty.title, "—");
    EXPECT_EQ(empty.tooltip, "Нажми, чтобы скопировать:\n—");
    EXPECT_EQ(empty.badge, "вчера");

    first.action();
    empty.action();
    EXPECT_EQ(copied, (std::vector<std::string>{longText, ""}));
    // Copying changes nothing else: no settings, no history, no dictation.
    EXPECT_TRUE(host.assigned.empty());
    EXPECT_TRUE(host.calls.empty());
}

// An English-speaking process: the C library's and ICU's default locales, put back afterwards.
class EnglishProcess {
public:
    // Copies the current C locale name into a string before changing it, because the pointer that
    // setlocale returns may be overwritten by the next setlocale call. The ICU default is kept as
    // a Locale object.
    EnglishProcess()
        : c_(std::setlocale(LC_ALL, nullptr))
        , icu_(icu::Locale::getDefault())
    {
        std::setlocale(LC_ALL, "C");
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
    }
    // Restores both saved locales, so later tests in the same process run under the original
    // settings.
    ~EnglishProcess()
    {
        std::setlocale(LC_ALL, c_.c_str());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu_, status);
    }
    // Copying is deleted so that only one object restores the saved locales.
    EnglishProcess(const EnglishProcess&) = delete;
    EnglishProcess& operator=(const EnglishProcess&) = delete;

private:
    std::string c_;
    icu::Locale icu_;
};

TEST_F(StatusMenuContent, RecordTimesAreRussianAndThoseOfTheHistoryWindowWhateverTheSystemLanguage)
{
    const EnglishProcess english;
    const Date midnight = Dates::fromUnix(1797120000); // 2026-12-13 00:00 UTC
    struct Case {
        Date date;
        std::string expected;
    };
    // now is 23:59 on the same day, so the first three rows are today and must show a 24-hour time
    // even under the US locale. The last row is two days back, plus an hour, and shows day and
    // month.
    const std::vector<Case> cases{
        {midnight + 6 * 3600 + 46 * 60, "06:46"}, // morning
        {midnight + 18 * 3600 + 5 * 60, "18:05"}, // afternoon
        {midnight, "00:00"},                      // midnight
        {midnight - 2 * 86400 + 3600, "11 дек."}, // an older day
    };
    for (const Case& c : cases)
        host.records.push_back(record("запись", c.date));
    MenuEnvironment e = environment();
    e.now = midnight + 23 * 3600 + 59 * 60;
    // recentSubmenu is called directly, with an environment whose now differs from the fixture's.
    const MenuItem recent = recentSubmenu(host, e);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(recent.children[i].badge, cases[i].expected) << i;
    // Today's times are those the history window writes.
    const history::DateTexts historyWindow("UTC");
    // Only the three rows from today are compared with the history window, since the older row
    // shows a date instead of a time.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(recent.children[i].badge, historyWindow.time(cases[i].date)) << i;
}

TEST_F(StatusMenuContent, EnginesAreCheckedByTheGeneralEngineAndUsableOnesOnly)
{
    const std::string general = host.document.recognition.activeEngineID;
    const std::string missing = std::string(EngineID::whisperSmall);
    // Each status set here belongs to a different engine. The general engine gets none, so the
    // fake reports it ready.
    host.statuses.insert_or_assign(missing, ModelManager::Status::notDownloaded());
    host.statuses.insert_or_assign(std::string(EngineID::openAI), ModelManager::Status::needsKey());
    host.statuses.insert_or_assign(std::string(EngineID::parakeetV3), ModelManager::Status::preparing());
    host.statuses.insert_or_assign(std::string(EngineID::groq), ModelManager::Status::downloading(0.5));
    host.statuses.insert_or_assign(std::string(EngineID::deepgram), ModelManager::Status::readyWithNote("заметка"));
    host.statuses.insert_or_assign(std::string(EngineID::elevenLabs), ModelManager::Status::unavailable("нет"));

    const Menu menu = build();
    const MenuItem& models = find(menu, "Модель:");
    const auto& items = models.children;
    const auto local = EngineCatalog::local();
    const auto cloud = EngineCatalog::cloud();
    // Local engines in catalog order, one separator, then cloud engines, each with a suffix.
    ASSERT_EQ(items.size(), local.size() + 1 + cloud.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        EXPECT_EQ(items[i].title, local[i].name);
        EXPECT_EQ(items[i].checked, local[i].id == general) << local[i].id;
    }
    EXPECT_EQ(items[local.size()].kind, Kind::separator);
    for (std::size_t i = 0; i < cloud.size(); ++i)
        EXPECT_EQ(items[local.size() + 1 + i].title, cloud[i].name + " (облако)");

    // Ready, preparing and ready-with-note engines stay selectable. Engines that are not
    // downloaded, need a key, are downloading or are unavailable are disabled.
    const std::map<std::string, bool> enabled{{general, true}, {missing, false}, {std::string(EngineID::openAI), false},
        {std::string(EngineID::parakeetV3), true}, {std::string(EngineID::groq), false},
        {std::string(EngineID::deepgram), true}, {std::string(EngineID::elevenLabs), false}};
    for (const auto& [id, on] : enabled) {
        const std::string name = EngineCatalog::info(id)->name;
        // Titles are matched with or without the cloud suffix, because the map mixes local and
        // cloud engines.
        const auto it = std::find_if(items.begin(), items.end(),
            [&](const MenuItem& item) { return item.title == name || item.title == name + " (облако)"; });
        ASSERT_NE(it, items.end()) << id;
        EXPECT_EQ(it->enabled, on) << id;
    }
}

TEST_F(StatusMenuContent, AModeWithItsOwnEngineAndLanguageSaysSoAndTheGeneralChoiceStaysChecked)
{
    // The first mode becomes the active one and gets its own engine and language, which override
    // the general choice.
    Mode& active = host.document.modes.list.front();
    host.document.modes.activeID = active.id;
    active.engineID = std::string(EngineID::deepgram);
    active.language = LanguageSet::english();
    const std::string general = host.document.recognition.activeEngineID;

    const Menu menu = build();
    const MenuItem& models = find(menu, "Модель:");
    // The title shows the mode's engine, while the only checked item in the list stays the general
    // engine; the language submenu below follows the same rule.
    EXPECT_EQ(models.title, "Модель: Deepgram");
    EXPECT_EQ(models.children[0],
        MenuItem::text("Режим «" + active.name + "» использует свою модель (Настройки → Режимы). Ниже — общая."));
    EXPECT_EQ(models.children[1].kind, Kind::separator);
    const auto checked = std::count_if(
        models.children.begin(), models.children.end(), [](const MenuItem& item) { return item.checked == true; });
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(find(models.children, EngineCatalog::info(general)->name).checked, true);

    const MenuItem& languages = find(menu, "Язык:");
    EXPECT_EQ(languages.title, "Язык: " + CoreTexts::title(LanguageSet::english()));
    EXPECT_EQ(languages.children[0],
        MenuItem::text("Режим «" + active.name + "» использует свой язык (Настройки → Режимы). Ниже — общий."));
}

TEST_F(StatusMenuContent, AChoiceWritesOneFieldIntoTheStoresDocumentAsItIsAtTheClick)
{
    // The document changes after the menu is built. The engine click must write on top of the
    // changed document and keep its new playSounds value, which shows that the action rereads the
    // settings at the click.
    const Menu menu = build();
    // The document changes after the menu opened (say, in the settings window).
    host.document.general.playSounds = !host.document.general.playSounds;
    const bool playSounds = host.document.general.playSounds;

    const MenuItem& models = find(menu, "Модель:");
    const std::string deepgram = EngineCatalog::info(EngineID::deepgram)->name;
    find(models.children, deepgram).action();
    ASSERT_EQ(host.assigned.size(), 1u);
    EXPECT_EQ(host.assigned[0].recognition.activeEngineID, EngineID::deepgram);
    EXPECT_EQ(host.assigned[0].general.playSounds, playSounds);

    const MenuItem& modes = find(menu, "Режим:");
    const Mode& message = *std::find_if(host.document.modes.list.begin(), host.document.modes.list.end(),
        [](const Mode& m) { return m.id == Mode::messageID(); });
    // Choosing a mode changes only the active mode; the engine written by the previous click is
    // still there.
    find(modes.children, message.name).action();
    EXPECT_EQ(host.document.modes.activeID, Mode::messageID());
    EXPECT_EQ(host.document.recognition.activeEngineID, EngineID::deepgram);

    const MenuItem& languages = find(menu, "Язык:");
    find(languages.children, CoreTexts::title(LanguageSet::english())).action();
    EXPECT_EQ(host.document.recognition.language, LanguageSet::english());
    // Three clicks give three writes: each choice assigns the document once.
    EXPECT_EQ(host.assigned.size(), 3u);
}

TEST_F(StatusMenuContent, ModesAreListedInOrderAndAutomaticChoiceInvertsTheValueAtTheClick)
{
    host.document.modes.autoByApp = true;
    const Menu menu = build();
    const MenuItem& modes = find(menu, "Режим:");
    EXPECT_EQ(modes.symbol, "slider.horizontal.3");
    const auto& list = host.document.modes.list;
    // Every mode, plus two more entries, the last of which is the automatic toggle.
    ASSERT_EQ(modes.children.size(), list.size() + 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(modes.children[i].title, list[i].name);
        EXPECT_EQ(modes.children[i].checked, list[i].id == host.document.modes.activeID);
    }
    const MenuItem& automatic = modes.children.back();
    EXPECT_EQ(automatic.title, "Выбирать режим по приложению");
    EXPECT_EQ(automatic.checked, true);
    // autoByApp was true when the menu was built and is false at the click; the action inverts the
    // current value, so it ends true.
    host.document.modes.autoByApp = false; // changed elsewhere after the menu opened
    automatic.action();
    EXPECT_TRUE(host.document.modes.autoByApp);
}

TEST_F(StatusMenuContent, AnUnknownActiveModeShowsADash)
{
    // A random id matches no listed mode.
    host.document.modes.activeID = Uuid::random();
    EXPECT_EQ(find(build(), "Режим:").title, "Режим: —");
}

TEST_F(StatusMenuContent, AStoredLanguageTheEngineDoesNotOfferIsListedCheckedAtTheEnd)
{
    const auto& rows = EngineCatalog::all();
    // Needs a catalog engine that cannot detect the language, so that automatic is not among its
    // offers; the test stops early if there is none.
    const auto noDetection
        = std::find_if(rows.begin(), rows.end(), [](const EngineInfo& row) { return !row.languages.detects; });
    ASSERT_NE(noDetection, rows.end());
    host.document.recognition.activeEngineID = noDetection->id;
    host.document.recognition.language = LanguageSet::automatic();
    const Menu menu = build();
    const MenuItem& languages = find(menu, "Язык:");
    ASSERT_FALSE(languages.children.empty());
    EXPECT_EQ(languages.children.back().title, "Авто");
    EXPECT_EQ(languages.children.back().checked, true);
    const auto checked = std::count_if(languages.children.begin(), languages.children.end(),
        [](const MenuItem& item) { return item.checked == true; });
    EXPECT_EQ(checked, 1);
}

TEST_F(StatusMenuContent, TheFixedItemsCallTheirActions)
{
    const Menu menu = build();
    // Clicks follow the order of the titles, so host.calls must match the listed strings one for
    // one; "pickFile" comes from the environment, not the host.
    for (const char* title :
        {"Словарь…", "Распознать аудиофайл…", "Настройки…", "Что нового", "Проверить обновления…", "Выйти из Orvane"})
        find(menu, title).action();
    EXPECT_EQ(host.calls,
        (std::vector<std::string>{"dictionary", "pickFile", "settings", "releaseNotes", "updates", "quit"}));
}

TEST(LanguageChoices, FollowTheEnginesSupport)
{
    using S = LanguageSupport;
    const LanguageSet ru = LanguageSet::russian();
    const LanguageSet en = LanguageSet::english();
    const LanguageSet de({"de"});
    const LanguageSet ruEn = LanguageSet::russianEnglish();
    const LanguageSet automatic = LanguageSet::automatic();
    struct Case {
        S support;
        LanguageSet stored;
        std::vector<LanguageSet> expected;
    };
    // Where the support allows automatic, it comes first, then each offered language in order. A
    // stored set that is not among these, such as ruEn, or automatic where it is not offered, is
    // appended last so that the current choice stays visible. A stored language that is already
    // offered, like de, is not repeated.
    const std::vector<Case> cases{
        {S{{"ru", "en"}, true, true, S::SeveralBecomes::first}, ruEn, {automatic, ru, en, ruEn}},
        {S{{"ru", "en"}, false, false, S::SeveralBecomes::first}, ru, {ru, en}},
        {S{{"ru", "en"}, false, false, S::SeveralBecomes::first}, automatic, {ru, en, automatic}},
        {S{{"ru", "en"}, false, false, S::SeveralBecomes::first}, ruEn, {ru, en, ruEn}},
        {S{{"en", "de"}, true, true, S::SeveralBecomes::first}, ruEn, {automatic, en, de, ruEn}},
        {S{{"en", "de"}, true, true, S::SeveralBecomes::first}, de, {automatic, en, de}},
        {S{{}, true, false, S::SeveralBecomes::automatic}, automatic, {automatic}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(languageChoices(cases[i].support, cases[i].stored), cases[i].expected) << "case " << i;
}

} // namespace
} // namespace orvane::menu
