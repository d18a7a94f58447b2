// The modes page's computed texts: examples count, instruction title,
// summary, main hotkey hint, result options and the deletion question.

#include <gtest/gtest.h>

#include "app/settings/modes/logic/ModeTexts.h"

namespace orvane::modes {
namespace {

TEST(ModeTexts, ExamplesCountTakesTheRussianPlural)
{
    const std::vector<std::pair<int, std::string>> cases{{0, "0 примеров"}, {1, "1 пример"}, {2, "2 примера"},
        {3, "3 примера"}, {4, "4 примера"}, {5, "5 примеров"}, {11, "11 примеров"}, {12, "12 примеров"},
        {14, "14 примеров"}, {21, "21 пример"}, {22, "22 примера"}, {25, "25 примеров"}, {101, "101 пример"},
        {111, "111 примеров"}, {112, "112 примеров"}};
    // Numbers ending in 1, except 11, take "пример". Numbers ending in 2–4, except 12–14, take
    // "примера". All others take "примеров". So 101 gives "пример" and 111 gives "примеров".
    for (const auto& [n, text] : cases)
        EXPECT_EQ(examplesCount(n), text) << n;
}

// Builds a rewrite mode with a random id around the given instruction, for texts that depend on
// the instruction alone.
Mode withInstruction(std::string text)
{
    Mode mode(Uuid::random(), "M", Mode::Kind::rewrite, std::move(text), false);
    return mode;
}

TEST(ModeTexts, InstructionTitleNamesThePresetOwnTextOrNothing)
{
    // The third built-in's instruction serves as a known preset text.
    const std::string email = Mode::builtins()[2].instruction;
    ASSERT_FALSE(email.empty());
    // Empty or whitespace-only text gives the "not set" title. The preset text matches even with
    // whitespace around it. Any other change, even one added period, counts as the user's own
    // text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "Инструкция не задана"},
        {" \n\t ", "Инструкция не задана"},
        {email, Mode::builtins()[2].name},
        {"\n  " + email + "  \n", Mode::builtins()[2].name},
        {email + ".", "Своя инструкция"},
        {"Пиши стихами", "Своя инструкция"},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(instructionTitle(withInstruction(text)), title) << text;
}

TEST(ModeTexts, SummaryNamesTheSourceAndTheLanguageModelStep)
{
    Mode raw = Mode::asIs();
    // The summary begins with the engine label, passed through as given (even "cloud.unknown"),
    // then names the step: "без ИИ" when it is off, the matched preset's name in lower case, or
    // "своя инструкция".
    EXPECT_EQ(summary(raw, "Parakeet v3"), "Parakeet v3 · без ИИ");

    Mode clean = Mode::clean();
    EXPECT_EQ(summary(clean, "cloud.unknown"), "cloud.unknown · ИИ: чистый текст");

    Mode own = withInstruction("Пиши стихами");
    own.setAIStep(true);
    own.input = Mode::Input::selection;
    // A selected-text source replaces the engine label with "выделенный текст".
    EXPECT_EQ(summary(own, "Parakeet v3"), "выделенный текст · ИИ: своя инструкция");
}

// Builds settings with `count` rules named App0, App1 and so on. Rule 1 points at a random id that
// no mode has, and every other rule points at the message mode.
AppSettings withRules(int count, bool autoByApp)
{
    AppSettings settings;
    settings.modes.autoByApp = autoByApp;
    settings.modes.appRules.clear();
    for (int i = 0; i < count; ++i)
        settings.modes.appRules.push_back(
            AppRule{Uuid::random(), "app" + std::to_string(i), std::nullopt, "App" + std::to_string(i),
                i == 1 ? Uuid::random() : Mode::messageID()});
    return settings;
}

TEST(ModeTexts, MainKeyHintNamesUpToThreeRulesWhileAutomaticChoiceIsOn)
{
    const std::string base
        = "Основная клавиша диктовки: запускает этот режим. Нажми, чтобы назначить другое сочетание.";
    const std::string lead = base + " В приложениях из «Режим по приложению» — их режим: ";
    struct Case {
        int rules;
        bool on;
        std::string hint;
    };
    // With automatic choice off or no rules, the hint is the base sentence alone. Otherwise it
    // lists up to three rules as "name — «mode»", shows «—» for a missing mode, and adds "и др."
    // from four rules on.
    const std::vector<Case> cases{
        {5, false, base},
        {0, true, base},
        {1, true, lead + "App0 — «Сообщение»."},
        {3, true, lead + "App0 — «Сообщение», App1 — «—», App2 — «Сообщение»."},
        {4, true, lead + "App0 — «Сообщение», App1 — «—», App2 — «Сообщение» и др."},
        {5, true, lead + "App0 — «Сообщение», App1 — «—», App2 — «Сообщение» и др."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainKeyHint(withRules(c.rules, c.on)), c.hint) << c.rules << " " << c.on;
}

TEST(ModeTexts, ReplaceSelectionIsOfferedOnlyForSelectedText)
{
    Mode mode = Mode::clean();
    // replaceSelection is offered, placed before copy, only when the input is selected text.
    EXPECT_EQ(outputOptions(mode),
        (std::vector{Mode::Output::insert, Mode::Output::insertAndSend, Mode::Output::copy}));
    mode.input = Mode::Input::selection;
    EXPECT_EQ(outputOptions(mode), (std::vector{Mode::Output::insert, Mode::Output::insertAndSend,
                                       Mode::Output::replaceSelection, Mode::Output::copy}));
}

TEST(ModeTexts, InheritedLabelsNameTheGeneralValueInLowerCase)
{
    // Each inherited label puts the general value, in lower case, in parentheses.
    EXPECT_EQ(playbackInheritedLabel(PlaybackAction::pause), "Как в общих (ставить на паузу)");
    EXPECT_EQ(playbackInheritedLabel(PlaybackAction::lower), "Как в общих (приглушать)");
    EXPECT_EQ(vadInheritedLabel(true), "Как в общих (вкл)");
    EXPECT_EQ(vadInheritedLabel(false), "Как в общих (выкл)");
}

TEST(ModeTexts, TheDeletionQuestionNamesWhatGoesWithTheMode)
{
    AppSettings settings;
    settings.modes.appRules = {AppRule{Uuid::random(), "a", std::nullopt, "Telegram", Mode::messageID()},
        AppRule{Uuid::random(), std::nullopt, "mail.example.org", "mail.example.org", Mode::messageID()},
        AppRule{Uuid::random(), "b", std::nullopt, "Slack", Mode::emailID()}};
    Mode message = *std::find_if(settings.modes.list.begin(), settings.modes.list.end(),
        [](const Mode& m) { return m.id == Mode::messageID(); });
    message.examples = std::vector<ModeExample>{{Uuid::random(), "a", "b"}, {Uuid::random(), "c", "d"}};
    EXPECT_EQ(deleteQuestion(message), "Удалить режим «Сообщение»?");
    // The details name the instruction, the examples count, and the display names of the rules
    // pointing at this mode, in rule order. The Slack rule belongs to another mode and is left
    // out.
    EXPECT_EQ(deleteDetails(settings, message),
        "Вместе с ним удалятся: инструкция, 2 примера, правила для приложений и сайтов (Telegram, "
        "mail.example.org). Вернуть их будет нельзя.");

    Mode bare(Uuid::random(), "Пустой", Mode::Kind::raw, "  ", false);
    // A mode with a blank instruction, no examples and no rules gets only the closing sentence, in
    // the form with "его".
    EXPECT_EQ(deleteDetails(settings, bare), "Вернуть его будет нельзя.");
}

} // namespace
} // namespace orvane::modes
