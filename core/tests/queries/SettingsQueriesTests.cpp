/*
 * Exercises SettingsQueries on AppSettings values built inside each test. The queries covered look
 * up insertion overrides and modes, pick the mode for a dictation, and apply a mode's fields over
 * the settings. Others collect the engines, languages and hotkeys in use, and edit the mode list
 * by making a mode the default, deleting it and restoring built-ins. Tests start from a default
 * AppSettings, whose built-in modes, rules and overrides the expectations rely on, and add user
 * modes made by userMode. Several tests check that a query leaves its input unchanged, or that an
 * edit given an id naming no mode changes nothing.
 */
#include <gtest/gtest.h>

#include "core/common/SystemLocale.h"
#include "core/engine/EngineID.h"
#include "core/queries/SettingsQueries.h"

using namespace orvane;
namespace Q = SettingsQueries;

namespace {

// Each call gets a fresh random id with the rewrite kind and a fixed prompt. Only the name varies,
// so tests tell modes apart by id or by name.
Mode userMode(std::string name)
{
    return Mode(Uuid::random(), std::move(name), Mode::Kind::rewrite, "Сделай короче.", false);
}

// A code-plus-flag hotkey set against optionSpace in the sharing tests. Two specs count as equal
// only when their code and flags match.
const HotkeySpec commandK{40, HotkeyModifiers::command};
const HotkeySpec optionSpace = HotkeySpec::optionSpace;

// Collects names in list order, so whole lists compare with readable failure output.
std::vector<std::string> names(const std::vector<Mode>& modes)
{
    std::vector<std::string> out;
    for (const Mode& m : modes)
        out.push_back(m.name);
    return out;
}

std::vector<std::string> ruleNames(const std::vector<AppRule>& rules)
{
    std::vector<std::string> out;
    for (const AppRule& r : rules)
        out.push_back(r.displayName);
    return out;
}

} // namespace

// The default settings already hold an override for the terminal's bundle id: paste, with a 600 ms
// restore delay. Matching is exact and case-sensitive, so a lower-cased id, an empty string or no
// id all give nothing.
TEST(SettingsQueries, InsertionOverrideByExactBundleID)
{
    AppSettings settings;
    EXPECT_EQ(Q::override(settings, std::nullopt), std::nullopt);
    const auto terminal = Q::override(settings, "com.apple.Terminal");
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->method, InsertionMethod::paste);
    EXPECT_EQ(terminal->restoreDelayMs, 600);
    EXPECT_EQ(Q::override(settings, "com.apple.terminal"), std::nullopt);
    EXPECT_EQ(Q::override(settings, ""), std::nullopt);

    // The first of two rows for one application wins.
    AppInsertionOverride second = *terminal;
    // Appending a copy with another method shows that lookup returns the first matching row, not
    // the last.
    second.method = InsertionMethod::copyOnly;
    settings.insertion.appOverrides.push_back(second);
    EXPECT_EQ(Q::override(settings, "com.apple.Terminal")->method, InsertionMethod::paste);
}

// The mode of a dictation: explicit choice over an application or site rule
// (only while automatic choice is on), a rule over the active mode; ids that
// name no mode fall back like modeOrDefault.
TEST(SettingsQueries, ModeForDictationJoinsExplicitChoiceRulesAndTheActiveMode)
{
    AppSettings settings;
    const Mode mine = userMode("Мой");
    settings.modes.list.push_back(mine);
    settings.modes.activeID = Mode::emailID();
    // Three rules: one by bundle id, one by host, and one pointing at a random id that names no
    // mode, to check the fallback.
    settings.modes.appRules = {
        AppRule{Uuid::random(), "org.example.Chat", std::nullopt, "Чат", Mode::messageID()},
        AppRule{Uuid::random(), std::nullopt, "docs.example.org", "Документы", mine.id},
        AppRule{Uuid::random(), "org.example.Gone", std::nullopt, "Удалённый", Uuid::random()},
    };
    const std::optional<std::string> none;
    const std::optional<std::string> chat = "org.example.Chat";
    const std::optional<std::string> browser = "org.example.Browser";
    // A full page URL. The site rule holding the bare host docs.example.org still matches it, as
    // the "a site rule" row shows.
    const std::optional<std::string> docs = "https://docs.example.org/page";
    struct Case {
        const char* what;
        bool autoByApp;
        std::optional<Uuid> explicitID;
        std::optional<std::string> bundleID;
        std::optional<std::string> url;
        Uuid expected;
    };
    // An explicit id wins even with rules off. An explicit id that names no mode goes straight to
    // the active mode, not to the chat rule that would otherwise match. A rule whose target names
    // no mode also ends at the active mode.
    const std::vector<Case> cases = {
        {"nothing matches: the active mode", true, std::nullopt, browser, none, Mode::emailID()},
        {"an application rule", true, std::nullopt, chat, none, Mode::messageID()},
        {"a site rule", true, std::nullopt, browser, docs, mine.id},
        {"explicit over a rule", true, Mode::rawID(), chat, none, Mode::rawID()},
        {"rules off", false, std::nullopt, chat, docs, Mode::emailID()},
        {"explicit with rules off", false, mine.id, chat, none, mine.id},
        {"explicit naming no mode: the active mode", true, Uuid::random(), chat, none, Mode::emailID()},
        {"a rule naming no mode: the active mode", true, std::nullopt, "org.example.Gone", none, Mode::emailID()},
    };
    // autoByApp is set on the shared settings before each query, so no row depends on the one
    // before it.
    for (const Case& c : cases) {
        settings.modes.autoByApp = c.autoByApp;
        EXPECT_EQ(Q::modeForDictation(settings, c.explicitID, c.bundleID, c.url).id, c.expected) << c.what;
    }
    settings.modes.activeID = Uuid::random(); // names no mode: the first of the list
    // With a dangling active id, the chain reaches the first mode of the list.
    EXPECT_EQ(Q::modeForDictation(settings, std::nullopt, none, none).id, settings.modes.list.front().id);
}

// The default chain, traced through the calls: an id naming a mode returns that mode. A missing or
// unknown id gives the active mode. A dangling active id gives the first mode of the list, here
// the raw built-in. An empty list gives Mode::clean().
TEST(SettingsQueries, ModeLookupAndTheDefaultChain)
{
    AppSettings settings;
    const Mode mine = userMode("Мой");
    settings.modes.list.push_back(mine);
    settings.modes.activeID = Mode::emailID();

    // mode returns an optional holding the whole mode, so this compares every field, not just the
    // id.
    EXPECT_EQ(Q::mode(settings, mine.id), mine);
    EXPECT_EQ(Q::mode(settings, Uuid::random()), std::nullopt);

    EXPECT_EQ(Q::modeOrDefault(settings, mine.id).id, mine.id);
    EXPECT_EQ(Q::modeOrDefault(settings).id, Mode::emailID());
    EXPECT_EQ(Q::modeOrDefault(settings, Uuid::random()).id, Mode::emailID());

    // Once deleted, the id no longer resolves, so the lookup falls back to the active mode.
    Q::deleteMode(settings, mine.id);
    EXPECT_EQ(Q::modeOrDefault(settings, mine.id).id, Mode::emailID());

    settings.modes.activeID = mine.id; // names no mode now
    EXPECT_EQ(Q::modeOrDefault(settings).id, Mode::rawID());
    EXPECT_EQ(Q::modeOrDefault(settings, Mode::messageID()).id, Mode::messageID());

    // With an empty list, Mode::clean() comes back even when a known built-in id is requested,
    // because there is nothing in the list to match.
    settings.modes.list.clear();
    EXPECT_EQ(Q::modeOrDefault(settings), Mode::clean());
    EXPECT_EQ(Q::modeOrDefault(settings, Mode::emailID()), Mode::clean());
}

// The text is first tried as an id, ignoring case, and then as a name, ignoring letter case
// including Cyrillic. The first match in list order wins. So idLike, placed at the front, still
// loses to the email mode found by id, and "заметки" finds first rather than second.
TEST(SettingsQueries, ModeNamedByIdTextOrName)
{
    AppSettings settings;
    Mode first = userMode("Заметки");
    Mode second = userMode("ЗАМЕТКИ");
    Mode idLike = userMode(Mode::emailID().string()); // a name that looks like an id
    settings.modes.list.insert(settings.modes.list.begin(), idLike);
    settings.modes.list.push_back(first);
    settings.modes.list.push_back(second);

    // Lower-cases the id text byte by byte, to check that id matching ignores case.
    std::string lowerID = Mode::emailID().string();
    for (char& c : lowerID)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // A well-formed id that no mode has, used as a mode's name. It shows that an id text which
    // finds no mode is tried again as a name.
    const Uuid unknown = Uuid::random();
    Mode namedLikeUnknown = userMode(unknown.string());
    settings.modes.list.push_back(namedLikeUnknown);

    // Matching uses the whole string. Braces around an id, a trailing embedded NUL in the
    // seven-byte string, surrounding spaces and prefixes all fail.
    const std::vector<std::pair<std::string, std::optional<Uuid>>> cases = {
        // By id, in either case; the id wins over a mode named with that text.
        {Mode::emailID().string(), Mode::emailID()},
        {lowerID, Mode::emailID()},
        // By name, ignoring letter case; the earlier of two wins.
        {"ПИСЬМО", Mode::emailID()},
        {"письмо", Mode::emailID()},
        {"заметки", first.id},
        {"чистый ТЕКСТ", Mode::cleanID()},
        // An id text that names no mode is tried as a name.
        {unknown.string(), namedLikeUnknown.id},
        // No trimming, no diacritic folding, nothing partial.
        {" Письмо", std::nullopt},
        {"Письмо ", std::nullopt},
        {"Пись", std::nullopt},
        {"", std::nullopt},
        {"{" + Mode::emailID().string() + "}", std::nullopt},
        {std::string("Письмо\0", 7), std::nullopt},
        {Uuid::random().string(), std::nullopt},
    };
    for (const auto& [text, id] : cases) {
        const auto found = Q::modeNamed(settings, text);
        EXPECT_EQ(found ? std::optional<Uuid>(found->id) : std::nullopt, id) << text;
    }

    // Ё and ё are the same letter in different case and match. Е is a separate letter and does
    // not.
    AppSettings dieresis;
    dieresis.modes.list = {userMode("Ёлка")};
    EXPECT_TRUE(Q::modeNamed(dieresis, "ёЛКА"));
    EXPECT_FALSE(Q::modeNamed(dieresis, "елка"));
}

// effective works on a copy and overwrites only what the mode sets: engine, per-engine model,
// language, VAD and playback. A mode that sets only an LLM provider, an LLM model, a hotkey and an
// output gives a result equal to the input.
TEST(SettingsQueries, EffectiveAppliesOnlyWhatTheModeSets)
{
    AppSettings settings;
    settings.recognition.engineModels[std::string(EngineID::openAI)] = "whisper-1";
    // Snapshot used at the end to show that effective never changes its argument.
    const AppSettings before = settings;

    Mode plain = userMode("Без настроек");
    plain.llmProviderID = "ollama";
    plain.llmModel = "qwen3:8b";
    plain.hotkey = commandK;
    plain.output = Mode::Output::copy;
    EXPECT_EQ(Q::effective(settings, plain), settings);

    Mode all = userMode("Всё своё");
    all.engineID = std::string(EngineID::openAI);
    all.engineModel = "gpt-4o-transcribe";
    all.language = LanguageSet({"de"});
    all.useVAD = false;
    all.playback = PlaybackAction::mute;
    AppSettings expected = settings;
    expected.recognition.activeEngineID = EngineID::openAI;
    // The model is stored per engine in engineModels, under the mode's engine id, and replaces the
    // whisper-1 entry.
    expected.recognition.engineModels[std::string(EngineID::openAI)] = "gpt-4o-transcribe";
    expected.recognition.language = LanguageSet({"de"});
    expected.recognition.useVAD = false;
    expected.audio.playback = PlaybackAction::mute;
    EXPECT_EQ(Q::effective(settings, all), expected);

    // A model without an engine is ignored; an engine without a model keeps the stored model.
    Mode modelOnly = userMode("Только модель");
    modelOnly.engineModel = "nova-3";
    EXPECT_EQ(Q::effective(settings, modelOnly), settings);

    Mode engineOnly = userMode("Только движок");
    engineOnly.engineID = std::string(EngineID::openAI);
    const AppSettings withEngine = Q::effective(settings, engineOnly);
    EXPECT_EQ(withEngine.recognition.activeEngineID, EngineID::openAI);
    // The stored models stay as they were, so the engine keeps whatever model was saved for it.
    EXPECT_EQ(withEngine.recognition.engineModels, settings.recognition.engineModels);

    // Automatic detection is a language the mode sets, not an absent one.
    Mode automatic = userMode("Авто");
    automatic.language = LanguageSet::automatic();
    EXPECT_TRUE(Q::effective(settings, automatic).recognition.language.isAuto());

    EXPECT_EQ(settings, before);
}

// effectiveForEngine applies the first mode, in list order, that names the engine. The active
// engine, and an engine that no mode names, give the settings unchanged. Here groq is active, so
// groqMode's other model is not applied. Deepgram takes firstDeepgram's en, not secondDeepgram's
// de.
TEST(SettingsQueries, EffectiveForEngine)
{
    AppSettings settings;
    settings.recognition.activeEngineID = EngineID::groq;

    Mode groqMode = userMode("Groq с другой моделью");
    groqMode.engineID = std::string(EngineID::groq);
    groqMode.engineModel = "whisper-large-v3";
    Mode firstDeepgram = userMode("Deepgram 1");
    firstDeepgram.engineID = std::string(EngineID::deepgram);
    firstDeepgram.language = LanguageSet({"en"});
    Mode secondDeepgram = userMode("Deepgram 2");
    secondDeepgram.engineID = std::string(EngineID::deepgram);
    secondDeepgram.language = LanguageSet({"de"});
    settings.modes.list.insert(settings.modes.list.end(), {groqMode, firstDeepgram, secondDeepgram});

    EXPECT_EQ(Q::effectiveForEngine(settings, EngineID::groq), settings);
    EXPECT_EQ(Q::effectiveForEngine(settings, EngineID::deepgram), Q::effective(settings, firstDeepgram));
    EXPECT_EQ(Q::effectiveForEngine(settings, EngineID::elevenLabs), settings);
    EXPECT_EQ(Q::effectiveForEngine(settings, ""), settings);
}

// The active engine comes first, then each engine named by a mode in list order. Repeats and modes
// without an engine are skipped, so these five modes yield three ids.
TEST(SettingsQueries, EngineIDsInUseNeverRepeat)
{
    AppSettings settings;
    settings.recognition.activeEngineID = EngineID::parakeetV3;
    const std::vector<std::optional<std::string>> engines = {std::string(EngineID::deepgram), std::nullopt,
        std::string(EngineID::parakeetV3), std::string(EngineID::groq), std::string(EngineID::deepgram)};
    for (const auto& engine : engines) {
        Mode m = userMode("m");
        m.engineID = engine;
        settings.modes.list.push_back(m);
    }
    EXPECT_EQ(Q::engineIDsInUse(settings),
        (std::vector<std::string>{
            std::string(EngineID::parakeetV3), std::string(EngineID::deepgram), std::string(EngineID::groq)}));

    // Default settings yield just their active engine id.
    EXPECT_EQ(Q::engineIDsInUse(AppSettings{}), std::vector<std::string>{AppSettings{}.recognition.activeEngineID});
}

// Each engine gets the settings' language first, then the language of every mode that uses it,
// each cut to what the engine supports, with repeats dropped. A mode without an engine counts as
// using the active one.
TEST(SettingsQueries, LanguagesAnEngineMustBePreparedFor)
{
    const SystemLocale::ScopedOverride locale({"ru", {"ru-RU"}});
    AppSettings settings;
    settings.recognition.activeEngineID = EngineID::appleSpeech;
    settings.recognition.language = LanguageSet::russianEnglish();

    // The system recogniser takes one language: the first of the user's.
    EXPECT_EQ(Q::languagesForEngine(settings, EngineID::appleSpeech), (std::vector<LanguageSet>{LanguageSet({"ru"})}));
    // An engine no mode uses, the active one or not.
    EXPECT_EQ(
        Q::languagesForEngine(settings, EngineID::deepgram), (std::vector<LanguageSet>{LanguageSet({"ru", "en"})}));
    // For parakeetV3, the same ru+en set comes out as an empty set.
    EXPECT_EQ(Q::languagesForEngine(settings, EngineID::parakeetV3), (std::vector<LanguageSet>{LanguageSet()}));

    Mode english = userMode("По-английски");
    english.language = LanguageSet({"en"}); // dictates with the active engine
    Mode german = userMode("По-немецки");
    german.engineID = std::string(EngineID::appleSpeech);
    german.language = LanguageSet({"de", "ru"});
    Mode russianAgain = userMode("Снова русский");
    russianAgain.engineID = std::string(EngineID::appleSpeech);
    russianAgain.language = LanguageSet({"ru", "de"});
    Mode elsewhere = userMode("Другой движок");
    elsewhere.engineID = std::string(EngineID::deepgram);
    elsewhere.language = LanguageSet({"uk"});
    settings.modes.list = {english, german, russianAgain, elsewhere};

    // Trace: ru comes from the settings, cut to their first language. en comes from english, which
    // has no engine and so uses the active one. de is the first of german's de,ru. russianAgain
    // also cuts to ru and is dropped as a repeat. elsewhere's uk goes to deepgram only.
    EXPECT_EQ(Q::languagesForEngine(settings, EngineID::appleSpeech),
        (std::vector<LanguageSet>{LanguageSet({"ru"}), LanguageSet({"en"}), LanguageSet({"de"})}));
    EXPECT_EQ(Q::languagesForEngine(settings, EngineID::deepgram),
        (std::vector<LanguageSet>{LanguageSet({"ru", "en"}), LanguageSet({"uk"})}));
}

// The options carry the language cut for the engine, as in languagesForEngine, along with the
// dictionary's terms and the VAD flag, all taken from the settings.
TEST(SettingsQueries, TranscriptionOptionsFollowTheDocument)
{
    const SystemLocale::ScopedOverride locale({"ru", {"ru-RU"}});
    AppSettings settings;
    settings.recognition.language = LanguageSet::russianEnglish();
    settings.recognition.useVAD = false;
    settings.text.dictionary.addTerm("Kubernetes");
    settings.text.dictionary.addPhrase("супабейс", "Supabase");

    const TranscriptionOptions deepgram = Q::transcriptionOptions(settings, EngineID::deepgram);
    EXPECT_EQ(deepgram.language, LanguageSet({"ru", "en"}));
    EXPECT_EQ(deepgram.terms, settings.text.dictionary.terms());
    EXPECT_FALSE(deepgram.terms.empty());
    EXPECT_FALSE(deepgram.useVAD);

    EXPECT_EQ(Q::transcriptionOptions(settings, EngineID::appleSpeech).language, LanguageSet({"ru"}));
    EXPECT_EQ(Q::transcriptionOptions(settings, EngineID::parakeetV3).language, LanguageSet());
}

// modeHotkeys lists modes that have a hotkey, in list order, leaving out the active mode.
// assignedHotkeys puts the global hotkeys that are set first, skipping unset ones such as revert,
// then adds entries of the form mode- plus the id. hotkeyIsShared needs an exact identifier, and
// is true when another entry holds an equal spec.
TEST(SettingsQueries, HotkeyIdentifiersAndSharedShortcuts)
{
    AppSettings settings;
    settings.hotkeys.main = optionSpace;
    settings.hotkeys.pasteLast = HotkeySpec(97, HotkeyModifiers::shift);
    settings.hotkeys.revert = std::nullopt;

    Mode active = userMode("Активный");
    active.hotkey = commandK;
    Mode sameAsMain = userMode("Как главный");
    sameAsMain.hotkey = optionSpace;
    Mode noHotkey = userMode("Без клавиш");
    Mode other = userMode("Свой");
    other.hotkey = HotkeySpec(ModifierKey::rightCommand);
    Mode sameAsActive = userMode("Как активный");
    sameAsActive.hotkey = commandK;
    settings.modes.list = {active, sameAsMain, noHotkey, other, sameAsActive};
    settings.modes.activeID = active.id;

    // A mode's identifier is mode- followed by the id's string form.
    EXPECT_EQ(HotkeyID::forMode(Mode::cleanID()), "mode-00000000-0000-0000-0000-000000000002");
    // active is left out even though it has commandK, so sameAsActive's commandK appears only once
    // and is not shared.
    EXPECT_EQ(Q::modeHotkeys(settings),
        (std::vector<ModeHotkey>{{sameAsMain.id, optionSpace}, {other.id, HotkeySpec(ModifierKey::rightCommand)},
            {sameAsActive.id, commandK}}));
    EXPECT_EQ(Q::assignedHotkeys(settings),
        (std::vector<AssignedHotkey>{{"main", optionSpace}, {"pasteLast", HotkeySpec(97, HotkeyModifiers::shift)},
            {"mode-" + sameAsMain.id.string(), optionSpace},
            {"mode-" + other.id.string(), HotkeySpec(ModifierKey::rightCommand)},
            {"mode-" + sameAsActive.id.string(), commandK}}));

    const std::vector<std::pair<std::string, bool>> shared = {
        {"main", true}, // a mode other than the active one has it
        {"mode-" + sameAsMain.id.string(), true},
        {"pasteLast", false},
        {"revert", false}, // not set
        {"mode-" + other.id.string(), false},
        {"mode-" + sameAsActive.id.string(), false}, // the active mode's own hotkey never counts
        {"mode-" + active.id.string(), false},
        {"mode-" + noHotkey.id.string(), false},
        {"mode-" + sameAsMain.id.string().substr(0, 8), false},
        {"MAIN", false},
        {"", false},
    };
    for (const auto& [identifier, expected] : shared)
        EXPECT_EQ(Q::hotkeyIsShared(settings, identifier), expected) << identifier;

    // Equal only when modifier key, key code and flags all are.
    settings.hotkeys.revert = HotkeySpec(49, HotkeyModifiers::option | HotkeyModifiers::shift);
    EXPECT_FALSE(Q::hotkeyIsShared(settings, "revert"));
    settings.hotkeys.pasteLast = optionSpace;
    EXPECT_TRUE(Q::hotkeyIsShared(settings, "pasteLast"));
}

// makeDefaultMode sets activeID and clears the hotkey of the newly active mode only, leaving the
// previous mode's hotkey in place. An id naming no mode leaves the settings untouched.
TEST(SettingsQueries, MakeDefaultModeClearsOnlyTheNewActiveHotkey)
{
    AppSettings settings;
    Mode previous = userMode("Прежний");
    previous.hotkey = optionSpace;
    Mode next = userMode("Новый");
    next.hotkey = commandK;
    settings.modes.list = {previous, next};
    settings.modes.activeID = previous.id;

    Q::makeDefaultMode(settings, next.id);
    EXPECT_EQ(settings.modes.activeID, next.id);
    EXPECT_EQ(settings.modes.list[0], previous);
    EXPECT_EQ(settings.modes.list[1].hotkey, std::nullopt);
    // Clearing the local copy's hotkey builds the expected value: the stored mode must match it in
    // every other field.
    next.hotkey.reset();
    EXPECT_EQ(settings.modes.list[1], next);

    const AppSettings before = settings;
    Q::makeDefaultMode(settings, Uuid::random());
    EXPECT_EQ(settings, before);
}

// deleteMode does nothing for the active mode or for an unknown id. Otherwise it removes every
// mode with that id and every rule pointing at it. A built-in id is appended to deletedBuiltins
// once, even when it is deleted again after being re-added.
TEST(SettingsQueries, DeleteModeRefusesTheActiveOneAndRemovesItsRules)
{
    AppSettings settings;
    const Mode mine = userMode("Мой");
    settings.modes.list.push_back(mine);
    settings.modes.appRules.push_back(AppRule{Uuid::random(), "org.example.Editor", std::nullopt, "Editor", mine.id});
    settings.modes.appRules.push_back(AppRule{Uuid::random(), std::nullopt, "example.org", "Example", mine.id});

    AppSettings before = settings;
    Q::deleteMode(settings, settings.modes.activeID);
    EXPECT_EQ(settings, before);
    Q::deleteMode(settings, Uuid::random());
    EXPECT_EQ(settings, before);

    // A user mode: gone with its rules, not remembered.
    Q::deleteMode(settings, mine.id);
    EXPECT_EQ(Q::mode(settings, mine.id), std::nullopt);
    // Only the default rules remain, so both of mine's rules, by bundle id and by host, are gone.
    EXPECT_EQ(ruleNames(settings.modes.appRules), ruleNames(AppRule::defaults()));
    EXPECT_TRUE(settings.modes.deletedBuiltins.empty());

    // A built-in mode: its default rules go too, and it is remembered once.
    Q::deleteMode(settings, Mode::emailID());
    EXPECT_EQ(names(settings.modes.list),
        (std::vector<std::string>{"Как есть", "Чистый текст", "Сообщение", "Перевод на английский"}));
    for (const AppRule& r : settings.modes.appRules)
        EXPECT_NE(r.modeID, Mode::emailID()) << r.displayName;
    EXPECT_EQ(settings.modes.deletedBuiltins, std::vector<Uuid>{Mode::emailID()});

    // Re-adds the built-in at index 2 of builtins(), which deleting emailID removes again without
    // recording it a second time.
    settings.modes.list.push_back(Mode::builtins()[2]);
    Q::deleteMode(settings, Mode::emailID());
    EXPECT_EQ(settings.modes.deletedBuiltins, std::vector<Uuid>{Mode::emailID()});

    // Every copy of a repeated id goes.
    const Mode twin = userMode("Близнец");
    settings.modes.list.insert(settings.modes.list.end(), {twin, twin});
    Q::deleteMode(settings, twin.id);
    EXPECT_EQ(Q::mode(settings, twin.id), std::nullopt);
}

// Missing built-ins are appended after the user's list in builtins() order, and deletedBuiltins is
// cleared. Default rules come back only for built-ins recorded as deleted. A default rule is
// skipped when a rule for the same bundle id already exists, whoever made it.
TEST(SettingsQueries, RestoreBuiltinsRestoresOnlyTheRulesOfDeletedBuiltins)
{
    AppSettings settings;
    const Mode mine = userMode("Мой");
    settings.modes.list.push_back(mine);
    Q::deleteMode(settings, Mode::emailID());
    Q::deleteMode(settings, Mode::rawID());
    // The user made their own rule for the mail client's bundle id.
    settings.modes.appRules.push_back(AppRule{Uuid::random(), "com.apple.mail", std::nullopt, "Моя почта", mine.id});
    // And the message mode left the list without being recorded as deleted.
    std::erase_if(settings.modes.list, [](const Mode& m) { return m.id == Mode::messageID(); });
    // Its rules go too, so the test can see that the restore doesn't bring them back.
    std::erase_if(settings.modes.appRules, [](const AppRule& r) { return r.modeID == Mode::messageID(); });
    const auto rulesBefore = settings.modes.appRules;

    Q::restoreBuiltinModes(settings);

    EXPECT_EQ(names(settings.modes.list),
        (std::vector<std::string>{"Чистый текст", "Перевод на английский", "Мой", "Как есть", "Письмо", "Сообщение"}));
    EXPECT_TRUE(settings.modes.deletedBuiltins.empty());

    // Gmail comes back, the mail client's rule does not (a rule for it exists),
    // the raw mode's four come back, the message mode's rules do not.
    std::vector<AppRule> expected = rulesBefore;
    for (const AppRule& r : AppRule::defaults())
        if ((r.modeID == Mode::emailID() && r.urlHost) || r.modeID == Mode::rawID())
            expected.push_back(r);
    EXPECT_EQ(settings.modes.appRules, expected);

    // Nothing recorded as deleted: missing built-ins come back, no rules are added.
    std::erase_if(settings.modes.list, [](const Mode& m) { return m.id == Mode::translateID(); });
    const auto rules = settings.modes.appRules;
    Q::restoreBuiltinModes(settings);
    EXPECT_EQ(names(settings.modes.list).back(), "Перевод на английский");
    EXPECT_EQ(settings.modes.appRules, rules);

    // Nothing missing: nothing changes.
    const AppSettings before = settings;
    // With every built-in present and nothing recorded, a second restore changes nothing.
    Q::restoreBuiltinModes(settings);
    EXPECT_EQ(settings, before);
}
