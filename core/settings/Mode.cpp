/*
 * Turns a mode's optional fields into effective behaviour and stores modes and their examples as
 * JSON. recipe, inputKind and outputKind fill absent fields with defaults derived from kind, input
 * and pressEnterAfter, and usesLLM builds on recipe. toJson writes only the optionals that are
 * present. fromJson reads the required keys first, then each optional key it finds, and drops
 * repeated replacements from a stored steps list.
 */
#include "core/settings/Mode.h"

#include <algorithm>
#include <utility>

#include "core/common/HashCombine.h"
#include "core/settings/StoredJson.h"

namespace orvane {

// ModeExample

json::Value ModeExample::toJson() const
{
    return json::Value{{"id", StoredJson::fromUuid(id)}, {"said", said}, {"written", written}};
}

ModeExample ModeExample::fromJson(const json::Value& value)
{
    return ModeExample{
        StoredJson::requireUuid(value, "id"),
        json::requireString(value, "said"),
        json::requireString(value, "written"),
    };
}

// Mode

Mode::Mode(Uuid id, std::string name, Kind kind, std::string instruction, bool isBuiltin,
    std::optional<HotkeySpec> hotkey, std::optional<std::string> llmProviderID, std::optional<std::string> llmModel,
    bool pressEnterAfter)
    : id(id)
    , name(std::move(name))
    , kind(kind)
    , instruction(std::move(instruction))
    , isBuiltin(isBuiltin)
    , hotkey(hotkey)
    , llmProviderID(std::move(llmProviderID))
    , llmModel(std::move(llmModel))
    , pressEnterAfter(pressEnterAfter)
{
}

std::vector<Mode::Step> Mode::recipe() const
{
    if (steps)
        return *steps;
    // Example: a raw mode without stored steps gets fillers, replacements, termSpelling, tidy. A
    // rewrite or translate mode gets those four plus ai and termSpelling, so termSpelling runs a
    // second time after ai.
    std::vector<Step> out{Step::fillers, Step::replacements, Step::termSpelling, Step::tidy};
    if (kind != Kind::raw) {
        out.push_back(Step::ai);
        out.push_back(Step::termSpelling);
    }
    return out;
}

bool Mode::usesLLM() const
{
    // Goes through recipe(), so a stored steps list without ai gives false even for a rewrite or
    // translate mode.
    const std::vector<Step> steps = recipe();
    return std::find(steps.begin(), steps.end(), Step::ai) != steps.end();
}

Mode::Input Mode::inputKind() const
{
    return input.value_or(Input::voice);
}

bool Mode::reportsMissingAIEveryTime() const
{
    // Tests the stored optional, not inputKind(). An absent input counts as voice, so this is true
    // only when selection is stored explicitly.
    return input == Input::selection;
}

Mode::Output Mode::outputKind() const
{
    // Precedence: a stored output wins. Next, a stored selection input means replaceSelection,
    // whatever pressEnterAfter says. Otherwise pressEnterAfter chooses between insertAndSend and
    // insert.
    if (output)
        return *output;
    if (input == Input::selection)
        return Output::replaceSelection;
    return pressEnterAfter ? Output::insertAndSend : Output::insert;
}

std::vector<Mode::Step> Mode::orderedRecipe(const std::set<Step>& chosen)
{
    std::vector<Step> out;
    // The order comes from allCases<Step>(), not from the set. When both ai and termSpelling are
    // chosen, termSpelling is appended once more as the last step.
    for (Step step : allCases<Step>())
        if (chosen.count(step))
            out.push_back(step);
    if (chosen.count(Step::ai) && chosen.count(Step::termSpelling))
        out.push_back(Step::termSpelling);
    return out;
}

json::Value Mode::toJson() const
{
    json::Value object{
        {"id", StoredJson::fromUuid(id)},
        {"name", name},
        {"kind", orvane::toJson(kind)},
        {"instruction", instruction},
        {"isBuiltin", isBuiltin},
        {"pressEnterAfter", pressEnterAfter},
    };
    // Absent optionals are left out rather than written as null, and fromJson treats a missing key
    // as an absent field.
    if (hotkey)
        object["hotkey"] = hotkey->toJson();
    json::setOptional(object, "llmProviderID", llmProviderID);
    json::setOptional(object, "llmModel", llmModel);
    json::setOptional(object, "engineID", engineID);
    json::setOptional(object, "engineModel", engineModel);
    if (language)
        object["language"] = language->toJson();
    json::setOptional(object, "useVAD", useVAD);
    if (playback)
        object["playback"] = orvane::toJson(*playback);
    if (examples) {
        json::Value array = json::Value::array();
        for (const ModeExample& example : *examples)
            array.push_back(example.toJson());
        object["examples"] = std::move(array);
    }
    if (input)
        object["input"] = orvane::toJson(*input);
    if (output)
        object["output"] = orvane::toJson(*output);
    // steps is written exactly as held. Reading it back removes repeated replacements, so a round
    // trip can shorten the list.
    if (steps) {
        json::Value array = json::Value::array();
        for (Step step : *steps)
            array.push_back(orvane::toJson(step));
        object["steps"] = std::move(array);
    }
    return object;
}

namespace {

// A stored recipe runs its replacements once: repeated, a rule whose
// replacement holds its own form would grow the text exponentially, once per
// repeat. The other steps keep their repeats (language-model passes may be
// meant to run twice; filler removal, term spelling and tidying never grow
// the text by more than their own rules allow once).
std::vector<Mode::Step> withoutRepeatedReplacements(std::vector<Mode::Step> steps)
{
    // std::exchange returns the old flag. It is false for the first replacements step, which
    // stays, and true for every later one, which is erased. Example: replacements, ai,
    // replacements becomes replacements, ai.
    bool seen = false;
    std::erase_if(steps, [&seen](Mode::Step step) {
        if (step != Mode::Step::replacements)
            return false;
        return std::exchange(seen, true);
    });
    return steps;
}

} // namespace

Mode Mode::fromJson(const json::Value& value)
{
    // The required keys go through the constructor. pressEnterAfter is required as well, but it is
    // set afterwards, overriding the constructor's default.
    Mode mode(StoredJson::requireUuid(value, "id"), json::requireString(value, "name"),
        enumFromJson<Kind>(json::require(value, "kind")), json::requireString(value, "instruction"),
        json::requireBool(value, "isBuiltin"));
    mode.pressEnterAfter = json::requireBool(value, "pressEnterAfter");
    if (const json::Value* v = json::find(value, "hotkey"))
        mode.hotkey = HotkeySpec::fromJson(*v);
    mode.llmProviderID = json::optionalString(value, "llmProviderID");
    mode.llmModel = json::optionalString(value, "llmModel");
    mode.engineID = json::optionalString(value, "engineID");
    mode.engineModel = json::optionalString(value, "engineModel");
    if (const json::Value* v = json::find(value, "language"))
        mode.language = LanguageSet::fromJson(*v);
    mode.useVAD = json::optionalBool(value, "useVAD");
    if (const json::Value* v = json::find(value, "playback"))
        mode.playback = enumFromJson<PlaybackAction>(*v);
    if (const json::Value* v = json::find(value, "examples"))
        mode.examples = StoredJson::asArray(*v, "examples", &ModeExample::fromJson);
    if (const json::Value* v = json::find(value, "input"))
        mode.input = enumFromJson<Input>(*v);
    if (const json::Value* v = json::find(value, "output"))
        mode.output = enumFromJson<Output>(*v);
    if (const json::Value* v = json::find(value, "steps"))
        mode.steps = withoutRepeatedReplacements(StoredJson::asArray(*v, "steps", &enumFromJson<Step>));
    return mode;
}

} // namespace orvane

std::size_t std::hash<orvane::ModeExample>::operator()(const orvane::ModeExample& example) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, example.id);
    orvane::hashCombine(seed, example.said);
    orvane::hashCombine(seed, example.written);
    return seed;
}

// Covers every field, optionals included, matching the defaulted operator== so that equal modes
// hash alike.
std::size_t std::hash<orvane::Mode>::operator()(const orvane::Mode& m) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, m.id);
    orvane::hashCombine(seed, m.name);
    orvane::hashCombine(seed, m.kind);
    orvane::hashCombine(seed, m.instruction);
    orvane::hashCombine(seed, m.isBuiltin);
    orvane::hashCombine(seed, m.hotkey);
    orvane::hashCombine(seed, m.llmProviderID);
    orvane::hashCombine(seed, m.llmModel);
    orvane::hashCombine(seed, m.pressEnterAfter);
    orvane::hashCombine(seed, m.engineID);
    orvane::hashCombine(seed, m.engineModel);
    orvane::hashCombine(seed, m.language);
    orvane::hashCombine(seed, m.useVAD);
    orvane::hashCombine(seed, m.playback);
    orvane::hashCombine(seed, m.examples);
    orvane::hashCombine(seed, m.input);
    orvane::hashCombine(seed, m.output);
    orvane::hashCombine(seed, m.steps);
    return seed;
}
