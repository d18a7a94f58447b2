// The five built-in modes, the instruction presets and the edits that keep a
// mode's kind, instruction and steps consistent.

#include <algorithm>

#include "core/common/TextServices.h"
#include "core/settings/Mode.h"

namespace orvane {

namespace {

// Turns the literal id texts of the built-in modes below into Uuid values; each id function calls
// it once, to build its static local.
Uuid fixedID(std::string_view text)
{
    return *Uuid::parse(text);
}

// The instruction texts of the four built-ins that have one. The raw mode's instruction is empty,
// which is what keeps it out of instructionPresets.
constexpr const char* cleanInstruction
    = "Расставь пунктуацию и заглавные буквы, убери слова-паразиты, повторы и оговорки (если человек поправил себя — "
      "оставь исправленный вариант). Не меняй стиль, порядок мыслей и формулировки. Не добавляй ничего от себя.";
constexpr const char* emailInstruction
    = "Оформи текст как деловое письмо: приветствие, абзацы, вежливое завершение. Сохрани смысл, факты, имена и цифры "
      "без изменений. Не выдумывай детали, подпись не добавляй.";
constexpr const char* messageInstruction
    = "Оформи как короткое сообщение в мессенджере: живой разговорный тон, без канцелярита, без приветствий и "
      "подписей, "
      "если их не было. Пунктуация аккуратная, точку в конце последнего предложения можно опустить.";
constexpr const char* translateInstruction
    = "Переведи текст на естественный английский язык, сохраняя смысл, тон и термины. Выведи только перевод.";

// Finds a built-in by id with a linear search over the five modes; in this file it is called only
// with ids defined here.
const Mode& builtin(const Uuid& id)
{
    const auto& all = Mode::builtins();
    return *std::find_if(all.begin(), all.end(), [&](const Mode& m) { return m.id == id; });
}

} // namespace

// Each id is a function-local static, built on the first call and shared afterwards. Because the
// ids come from fixed literals, stored settings can refer to a built-in by its id.
const Uuid& Mode::rawID()
{
    static const Uuid id = fixedID("00000000-0000-0000-0000-000000000001");
    return id;
}

const Uuid& Mode::cleanID()
{
    static const Uuid id = fixedID("00000000-0000-0000-0000-000000000002");
    return id;
}

const Uuid& Mode::emailID()
{
    static const Uuid id = fixedID("00000000-0000-0000-0000-000000000003");
    return id;
}

const Uuid& Mode::messageID()
{
    static const Uuid id = fixedID("00000000-0000-0000-0000-000000000004");
    return id;
}

const Uuid& Mode::translateID()
{
    static const Uuid id = fixedID("00000000-0000-0000-0000-000000000005");
    return id;
}

const std::vector<Mode>& Mode::builtins()
{
    // Built once, in this order; mergingBuiltins and instructionPresets keep the same order.
    static const std::vector<Mode> modes{
        Mode(rawID(), "Как есть", Kind::raw, "", true),
        Mode(cleanID(), "Чистый текст", Kind::rewrite, cleanInstruction, true),
        Mode(emailID(), "Письмо", Kind::rewrite, emailInstruction, true),
        Mode(messageID(), "Сообщение", Kind::rewrite, messageInstruction, true),
        Mode(translateID(), "Перевод на английский", Kind::translate, translateInstruction, true),
    };
    return modes;
}

const Mode& Mode::clean()
{
    return builtin(cleanID());
}

const Mode& Mode::asIs()
{
    return builtin(rawID());
}

const std::vector<Mode>& Mode::instructionPresets()
{
    // Filled once from builtins(): every built-in except the raw one, whose instruction is empty,
    // which makes four presets.
    static const std::vector<Mode> presets = [] {
        std::vector<Mode> out;
        for (const Mode& mode : builtins())
            if (!mode.instruction.empty())
                out.push_back(mode);
        return out;
    }();
    return presets;
}

const Mode* Mode::instructionPreset() const
{
    // Both sides are trimmed, so a preset text with extra white space around it still matches. The
    // returned pointer refers into the static preset list and stays valid for the whole program.
    const std::string text = TextServices::trimmed(instruction);
    for (const Mode& preset : instructionPresets())
        if (TextServices::trimmed(preset.instruction) == text)
            return &preset;
    return nullptr;
}

void Mode::setInstruction(std::string text)
{
    instruction = std::move(text);
    // The kind follows the text. The translation preset's text gives translate, and the email
    // preset's text gives rewrite. Any other text turns a raw mode into rewrite and leaves a
    // rewrite or translate kind as it was.
    if (const Mode* preset = instructionPreset())
        kind = preset->kind;
    else if (kind == Kind::raw)
        kind = Kind::rewrite;
}

void Mode::setAIStep(bool on)
{
    // Collecting the steps into a set drops duplicates; orderedRecipe rebuilds an ordered list
    // from it at the end.
    const std::vector<Step> current = recipe();
    std::set<Step> chosen(current.begin(), current.end());
    if (on) {
        chosen.insert(Step::ai);
        // Re-applying the current text recomputes the kind from it. A blank instruction is
        // replaced by the clean mode's text, so switching the step on leaves a non-empty
        // instruction.
        if (!TextServices::trimmed(instruction).empty())
            setInstruction(instruction);
        else
            setInstruction(clean().instruction);
    } else {
        chosen.erase(Step::ai);
        // Switching off marks the mode raw but keeps its instruction text.
        kind = Kind::raw;
    }
    steps = orderedRecipe(chosen);
}

std::vector<Mode> Mode::mergingBuiltins(std::vector<Mode> modes, const std::set<Uuid>& except)
{
    // Modes already in the list, including a built-in the user changed under the same id, are left
    // as they are. Only built-ins that are neither present nor listed in `except` are appended, at
    // the end.
    for (const Mode& builtin : builtins()) {
        if (except.count(builtin.id))
            continue;
        if (std::any_of(modes.begin(), modes.end(), [&](const Mode& m) { return m.id == builtin.id; }))
            continue;
        modes.push_back(builtin);
    }
    return modes;
}

} // namespace orvane
