/*
 * Builds the Russian texts of the modes page: counts, the card summary, the main-key hint, menu
 * labels, tooltips and the delete confirmation. Each function reads only its arguments and keeps
 * no state.
 */
#include "app/settings/modes/logic/ModeTexts.h"

#include <algorithm>

#include "core/common/TextServices.h"
#include "core/queries/CoreTexts.h"

namespace orvane::modes {

std::string examplesCount(std::int64_t count)
{
    // The three noun forms go to TextServices::counted, which chooses among them by count.
    return TextServices::counted(count, "пример", "примера", "примеров");
}

std::string instructionTitle(const Mode& mode)
{
    // A matching preset comes first, and an own instruction of only whitespace counts as not set.
    if (const Mode* preset = mode.instructionPreset())
        return preset->name;
    if (!TextServices::trimmed(mode.instruction).empty())
        return "Своя инструкция";
    return "Инструкция не задана";
}

std::string summary(const Mode& mode, std::string_view engineName)
{
    // Selection modes show fixed text in place of the engine name.
    std::string text = mode.inputKind() == Mode::Input::selection ? "выделенный текст" : std::string(engineName);
    text += " · ";
    if (mode.usesLLM())
        text += "ИИ: " + TextServices::lowercased(instructionTitle(mode));
    else
        text += "без ИИ";
    return text;
}

std::string mainKeyHint(const AppSettings& settings)
{
    std::string hint = "Основная клавиша диктовки: запускает этот режим. Нажми, чтобы назначить другое сочетание.";
    const auto& rules = settings.modes.appRules;
    // The per-application part is added only when auto-by-app is on and there are rules.
    if (!settings.modes.autoByApp || rules.empty())
        return hint;
    hint += " В приложениях из «Режим по приложению» — их режим: ";
    // At most the first three rules are named, in stored order. With five rules, three are listed
    // and the text ends with "и др."; with three, it ends with a period.
    const std::size_t shown = std::min<std::size_t>(rules.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            hint += ", ";
        const auto& list = settings.modes.list;
        auto mode = std::find_if(list.begin(), list.end(), [&](const Mode& m) { return m.id == rules[i].modeID; });
        // A rule whose mode is gone shows "—".
        hint += rules[i].displayName + " — «" + (mode == list.end() ? std::string("—") : mode->name) + "»";
    }
    hint += rules.size() >= 4 ? " и др." : ".";
    return hint;
}

std::vector<Mode::Output> outputOptions(const Mode& mode)
{
    std::vector<Mode::Output> options;
    // Options follow the order of the CaseNames table, and replacing the selection is offered only
    // to modes that read the selection.
    for (const auto& [output, name] : CaseNames<Mode::Output>::table)
        if (output != Mode::Output::replaceSelection || mode.inputKind() == Mode::Input::selection)
            options.push_back(output);
    return options;
}

std::string outputLabel(Mode::Output output)
{
    switch (output) {
    case Mode::Output::insert: return "Вставить у курсора";
    case Mode::Output::insertAndSend: return "Вставить и нажать Enter (отправить)";
    case Mode::Output::replaceSelection: return "Заменить выделенный текст";
    case Mode::Output::copy: return "Только скопировать";
    }
    // This is reached only for a value outside the enum.
    return {};
}

std::string inputLabel(Mode::Input input)
{
    return input == Mode::Input::selection ? "Выделенный текст (бета)" : "Голос";
}


std::string playbackInheritedLabel(PlaybackAction general)
{
    return "Как в общих (" + TextServices::lowercased(CoreTexts::title(general)) + ")";
}

std::string vadInheritedLabel(bool general)
{
    return std::string("Как в общих (") + (general ? "вкл" : "выкл") + ")";
}

std::string vadLabel(bool on)
{
    return on ? "Включён" : "Выключен";
}

std::string makeDefaultTooltip(const Mode& mode)
{
    return mode.hotkey ? "Режим будет работать на основной клавише, его своя клавиша снимется"
                       : "Режим будет работать на основной клавише диктовки";
}

std::string deleteQuestion(const Mode& mode)
{
    return "Удалить режим «" + mode.name + "»?";
}

std::string deleteDetails(const AppSettings& settings, const Mode& mode)
{
    std::vector<std::string> parts;
    if (!TextServices::trimmed(mode.instruction).empty())
        parts.push_back("инструкция");
    // An absent or empty examples list adds no part.
    if (const auto count = mode.examples ? mode.examples->size() : 0; count > 0)
        parts.push_back(examplesCount(static_cast<std::int64_t>(count)));
    std::string rules;
    // Every rule pointing at the mode is named and joined by commas, duplicate names included.
    for (const AppRule& rule : settings.modes.appRules)
        if (rule.modeID == mode.id)
            rules += (rules.empty() ? "" : ", ") + rule.displayName;
    if (!rules.empty())
        parts.push_back("правила для приложений и сайтов (" + rules + ")");
    // With nothing else to lose, only the warning that it cannot be undone remains.
    if (parts.empty())
        return "Вернуть его будет нельзя.";
    std::string text = "Вместе с ним удалятся: ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? ", " : "") + parts[i];
    return text + ". Вернуть их будет нельзя.";
}

} // namespace orvane::modes
