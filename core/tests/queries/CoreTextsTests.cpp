/*
 * Checks the user-facing texts that CoreTexts builds against exact expected strings: error
 * descriptions, hotkey labels, playback titles, language names, language-set titles, engine
 * language notes and notices for text issues. Most tests are tables of input and expected text
 * walked by one loop. Each loop streams a value, such as the error's log text, the spec's JSON or
 * the issue's case name, so a gtest failure names the row that differs. The language-note test
 * pins the system locale through a scoped override, so its notes don't depend on the machine
 * running it.
 */
#include <gtest/gtest.h>

#include "core/common/SystemLocale.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/settings/KeyNames.h"
#include "core/settings/StoredEnums.h"

using namespace orvane;

TEST(CoreTexts, ErrorDescriptionOfEveryCase)
{
    // Each row pairs an error built by a factory with its exact text. Payloads go in verbatim, so
    // a server error with code -1 and an empty body still prints the number and ends in a colon
    // and a space. engineUnavailable passes its message through unchanged, so an empty message
    // gives an empty text.
    const std::pair<OrvaneError, std::string> cases[] = {
        {OrvaneError::noAPIKey("OpenAI"), "Нет ключа OpenAI. Добавь его в настройках → Модели."},
        {OrvaneError::invalidAPIKey("Groq"), "Ключ Groq недействителен."},
        {OrvaneError::outOfCredits("Deepgram"), "На счёте Deepgram закончились деньги."},
        {OrvaneError::rateLimited("Anthropic"), "Anthropic: слишком много запросов, подожди немного."},
        {OrvaneError::network("The request timed out."), "Нет связи: The request timed out."},
        {OrvaneError::server("Groq", 500, "Internal"), "Groq вернул ошибку 500: Internal"},
        {OrvaneError::server("ElevenLabs", -1, ""), "ElevenLabs вернул ошибку -1: "},
        {OrvaneError::badResponse("нет поля text"), "Непонятный ответ сервиса (нет поля text)."},
        {OrvaneError::modelNotInstalled("Whisper Small"), "Модель «Whisper Small» не скачана."},
        {OrvaneError::engineUnavailable("Распознавание речи выключено"), "Распознавание речи выключено"},
        {OrvaneError::engineUnavailable(""), ""},
        {OrvaneError::serviceNotRunning("Ollama"), "Ollama не запущен на этом компьютере."},
        {OrvaneError::storage("disk full"), "Не удалось сохранить историю (disk full)."},
        {OrvaneError::permissionDenied("микрофон"), "Нет разрешения: микрофон"},
        {OrvaneError::timeout(), "Сервис не ответил вовремя."},
        {OrvaneError::emptyTranscript(), "Речь не распознана."},
        {OrvaneError::cancelled(), "Отменено."},
        // Payloads are inserted as they are, format characters and all.
        {OrvaneError::network("%s {0} \"x\"\n"), "Нет связи: %s {0} \"x\"\n"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(CoreTexts::errorDescription(error), text) << error.logText();
}

// The rows show two rules. A spec built from a lone modifier key names that key with its side, and
// it ignores any keyCode or flags set on it later. A key-code spec prints its flags in the fixed
// order Ctrl, Alt, Shift, Super, whatever order they were combined in, and then the key. An empty
// spec shows a dash.
TEST(CoreTexts, HotkeyDisplayString)
{
    const HotkeyModifiers option = HotkeyModifiers::option;
    const HotkeyModifiers command = HotkeyModifiers::command;
    const HotkeyModifiers shift = HotkeyModifiers::shift;
    const HotkeyModifiers control = HotkeyModifiers::control;

    // This side-modifier spec is given a key code and a flag afterwards, and the row below expects
    // the label of the modifier alone.
    HotkeySpec modifierWithCode(ModifierKey::rightShift);
    modifierWithCode.keyCode = KeyNames::space;
    modifierWithCode.modifiers = command;

    // Worked example: command | shift with code 10 yields Shift+Super+Key10. Flags print in Ctrl,
    // Alt, Shift, Super order, and a code with no name prints as Key followed by its number. All
    // four flags with code 0 give Ctrl+Alt+Shift+Super+A.
    const std::pair<HotkeySpec, std::string> cases[] = {
        {HotkeySpec(ModifierKey::rightOption), "Правый Alt"},
        {HotkeySpec(ModifierKey::leftOption), "Левый Alt"},
        {HotkeySpec(ModifierKey::rightCommand), "Правый Super"},
        {HotkeySpec(ModifierKey::rightControl), "Правый Ctrl"},
        {HotkeySpec(ModifierKey::rightShift), "Правый Shift"},
        {HotkeySpec(ModifierKey::function), "Fn"},
        {modifierWithCode, "Правый Shift"},
        {HotkeySpec(), "—"},
        {HotkeySpec::f6, "F6"},
        {HotkeySpec(97, shift), "Shift+F6"},
        {HotkeySpec::optionSpace, "Alt+Space"},
        {HotkeySpec(49, command), "Super+Space"},
        {HotkeySpec(17, control | option), "Ctrl+Alt+T"},
        {HotkeySpec(36, control), "Ctrl+Enter"},
        {HotkeySpec(10, command | shift), "Shift+Super+Key10"},
        {HotkeySpec(0, command | shift | option | control), "Ctrl+Alt+Shift+Super+A"},
    };
    for (const auto& [spec, text] : cases)
        EXPECT_EQ(CoreTexts::displayString(spec), text) << json::dump(spec.toJson());
}

TEST(CoreTexts, PlaybackTitles)
{
    EXPECT_EQ(CoreTexts::title(PlaybackAction::keep), "Не трогать");
    EXPECT_EQ(CoreTexts::title(PlaybackAction::pause), "Ставить на паузу");
    EXPECT_EQ(CoreTexts::title(PlaybackAction::lower), "Приглушать");
    EXPECT_EQ(CoreTexts::title(PlaybackAction::mute), "Выключать звук");
}

// The name map must equal these twelve codes exactly, with no extras. It must also cover every
// code that LanguageSet::known reports, so the two lists can't drift apart. The common choices
// must come back in the fixed order shown, ending with an empty set.
TEST(CoreTexts, LanguageNamesAndCommonChoices)
{
    // The transparent comparator std::less<> is part of the map type, so this type must match the
    // one languageNames returns for operator== to apply.
    const std::map<std::string, std::string, std::less<>> expected{
        {"ru", "Русский"},
        {"en", "Английский"},
        {"uk", "Украинский"},
        {"es", "Испанский"},
        {"de", "Немецкий"},
        {"fr", "Французский"},
        {"it", "Итальянский"},
        {"pt", "Португальский"},
        {"pl", "Польский"},
        {"tr", "Турецкий"},
        {"zh", "Китайский"},
        {"ja", "Японский"},
    };
    EXPECT_EQ(CoreTexts::languageNames(), expected);
    for (const auto& code : LanguageSet::known())
        EXPECT_TRUE(CoreTexts::languageNames().contains(code)) << code;

    const std::vector<LanguageSet> common{
        LanguageSet({"ru", "en"}), LanguageSet({"ru"}), LanguageSet({"en"}), LanguageSet()};
    EXPECT_EQ(CoreTexts::commonLanguageSets(), common);
}

// Titles join the names of the codes with " + " in the set's own order, so ru,en and en,ru differ.
// Codes without a name, including unknown or upper-case ones such as xx and RU, appear as they
// are. Automatic detection has a title of its own.
TEST(CoreTexts, LanguageSetTitle)
{
    const std::pair<LanguageSet, std::string> cases[] = {
        {LanguageSet::automatic(), "Авто"},
        {LanguageSet({"ru", "en"}), "Русский + Английский"},
        {LanguageSet({"en", "ru"}), "Английский + Русский"},
        {LanguageSet({"ja"}), "Японский"},
        {LanguageSet({"nl"}), "nl"},
        {LanguageSet({"de", "xx", "RU"}), "Немецкий + xx + RU"},
        // An empty code (a stored list may hold one) still takes its place between the separators.
        {LanguageSet({"", "en"}), " + Английский"},
        {LanguageSet({"ru", "", "en"}), "Русский +  + Английский"},
    };
    for (const auto& [set, text] : cases)
        EXPECT_EQ(CoreTexts::title(set), text) << json::dump(set.toJson());
}

// A note comes back only when the engine can't honour the chosen set, and nullopt means no note.
// With englishOnly, an automatic set falls back to English. With several codes, oneAtATime keeps
// the first chosen and detectsOne switches to detection, each following its SeveralBecomes value.
// An unsupported single code such as de falls back in the same way.
TEST(CoreTexts, LanguageSupportNote)
{
    // Fixes the system locale to Russian for the whole test body, so the notes don't vary with the
    // host.
    const SystemLocale::ScopedOverride locale({"ru", {"ru-RU"}});
    using Several = LanguageSupport::SeveralBecomes;
    const LanguageSupport englishOnly{{"en"}, false, false, Several::first};
    const LanguageSupport oneAtATime{{"ru", "en"}, false, false, Several::first};
    const LanguageSupport detectsOne{{"ru", "en", "uk"}, true, false, Several::automatic};
    const LanguageSupport full{{"ru", "en", "de"}, true, true, Several::first};

    struct Row {
        LanguageSupport support;
        LanguageSet set;
        std::optional<std::string> note;
    };
    // Last row traced: ru, xx, de, pl against full's ru, en, de. Only the first unsupported code,
    // xx, is named in the note. pl is also dropped, but silently, and the supported rest is kept
    // as "Русский + Немецкий".
    const Row rows[] = {
        {full, LanguageSet({"ru", "en"}), std::nullopt},
        {full, LanguageSet::automatic(), std::nullopt},
        {oneAtATime, LanguageSet({"en"}), std::nullopt},
        {englishOnly, LanguageSet::automatic(), "Движок не определяет язык сам — используется «Английский»."},
        {oneAtATime, LanguageSet({"ru", "en"}), "Движок понимает один язык за раз — используется «Русский»."},
        {detectsOne, LanguageSet({"ru", "en"}), "Движок понимает один язык за раз — язык определяется сам."},
        {oneAtATime, LanguageSet({"de"}), "Движок не знает язык «Немецкий» — используется «Русский»."},
        {detectsOne, LanguageSet({"de"}), "Движок не знает язык «Немецкий» — язык определяется сам."},
        {full, LanguageSet({"ru", "xx", "de", "pl"}), "Движок не знает язык «xx» — используется «Русский + Немецкий»."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CoreTexts::note(r.support, r.set, "Движок"), r.note) << json::dump(r.set.toJson());
}

// A notice is a reason followed by the shared suffix. For aiFailed the reason is the error's own
// description, final period included. So an engineUnavailable error with an empty message leaves
// just the suffix, with its leading space.
TEST(CoreTexts, TextIssueNotices)
{
    const std::pair<TextIssue, std::string> cases[] = {
        {TextIssue::aiRejected(Guardrails::Rejection::truncated), "Ответ ИИ обрезан — вставлен исходный текст"},
        {TextIssue::aiRejected(Guardrails::Rejection::empty), "ИИ вернул пустой ответ — вставлен исходный текст"},
        {TextIssue::aiRejected(Guardrails::Rejection::answeredInsteadOfEditing),
            "ИИ начал отвечать вместо редактирования — вставлен исходный текст"},
        {TextIssue::aiFailed(OrvaneError::timeout()), "Сервис не ответил вовремя. — вставлен исходный текст"},
        {TextIssue::aiFailed(OrvaneError::invalidAPIKey("Anthropic")),
            "Ключ Anthropic недействителен. — вставлен исходный текст"},
        {TextIssue::aiFailed(OrvaneError::engineUnavailable("")), " — вставлен исходный текст"},
        {TextIssue::aiTimedOut(), "ИИ не успел ответить — вставлен исходный текст"},
        {TextIssue::aiNotConfigured(),
            "ИИ-обработка не настроена (нет ключа или сервис не запущен) — вставлен исходный текст"},
    };
    for (const auto& [issue, text] : cases)
        EXPECT_EQ(CoreTexts::text(issue), text) << issue.caseName();
}
