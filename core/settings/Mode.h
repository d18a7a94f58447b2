#pragma once

// A mode: the user's named recipe for one dictation. Which text steps run and
// in which order, whether a language model rewrites or translates the text
// (kind, instruction, examples, provider and model), what the mode takes as
// input and does with the result, its own hotkey, and optional overrides of
// the recognition settings.
//
// The five built-in modes have fixed ids; their instructions double as the
// presets a user can pick, and the kind of a mode follows the preset whose
// text it carries.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/engine/LanguageSet.h"
#include "core/settings/Hotkey.h"
#include "core/settings/StoredEnums.h"

namespace orvane {

// A said-to-written example for the language model.
struct ModeExample {
    Uuid id;
    std::string said;
    std::string written;

    json::Value toJson() const;
    static ModeExample fromJson(const json::Value& value);

    friend bool operator==(const ModeExample&, const ModeExample&) = default;
};

struct Mode {
    enum class Kind { raw, rewrite, translate };
    enum class Input { voice, selection };
    enum class Output { insert, insertAndSend, replaceSelection, copy };
    enum class Step { fillers, replacements, termSpelling, tidy, ai };

    Uuid id;
    std::string name;
    Kind kind = Kind::raw;
    std::string instruction; // for the language model; may be empty
    bool isBuiltin = false;
    std::optional<HotkeySpec> hotkey;
    std::optional<std::string> llmProviderID; // instead of the settings' provider
    std::optional<std::string> llmModel;      // instead of the settings' model for the provider
    bool pressEnterAfter = false;             // read by outputKind() when `output` is absent
    // Overrides of the recognition settings.
    std::optional<std::string> engineID;
    std::optional<std::string> engineModel;
    std::optional<LanguageSet> language;
    std::optional<bool> useVAD;
    std::optional<PlaybackAction> playback;
    std::optional<std::vector<ModeExample>> examples;
    std::optional<Input> input;             // absent: voice
    std::optional<Output> output;           // absent: derived by outputKind()
    std::optional<std::vector<Step>> steps; // absent: the default steps of `kind`

    Mode(Uuid id, std::string name, Kind kind, std::string instruction, bool isBuiltin,
        std::optional<HotkeySpec> hotkey = std::nullopt, std::optional<std::string> llmProviderID = std::nullopt,
        std::optional<std::string> llmModel = std::nullopt, bool pressEnterAfter = false);

    // The steps to run, in order: `steps` as stored, else fillers, replacements,
    // termSpelling, tidy, and for a kind other than raw also ai, termSpelling.
    std::vector<Step> recipe() const;
    bool usesLLM() const;
    Input inputKind() const;
    bool reportsMissingAIEveryTime() const;
    Output outputKind() const;

    // The chosen steps in canonical order; termSpelling once more after ai
    // when both are chosen.
    static std::vector<Step> orderedRecipe(const std::set<Step>& chosen);

    // Keys are the field names; optional fields are written only when present.
    json::Value toJson() const;
    static Mode fromJson(const json::Value& value);

    friend bool operator==(const Mode&, const Mode&) = default;

    // Built-in modes and presets.

    static const Uuid& rawID();       // "Как есть"
    static const Uuid& cleanID();     // "Чистый текст"
    static const Uuid& emailID();     // "Письмо"
    static const Uuid& messageID();   // "Сообщение"
    static const Uuid& translateID(); // "Перевод на английский"

    static const std::vector<Mode>& builtins();
    static const Mode& clean();
    static const Mode& asIs();
    // The built-ins that carry an instruction, in built-in order.
    static const std::vector<Mode>& instructionPresets();

    // The preset whose instruction equals this mode's, both trimmed; nullptr
    // when none does. Points into instructionPresets().
    const Mode* instructionPreset() const;
    // Stores the text unchanged and derives the kind from it: a preset's kind,
    // else rewrite for a raw mode (rewrite and translate stay).
    void setInstruction(std::string text);
    // Adds or removes the ai step, keeping kind and instruction consistent;
    // afterwards `steps` is present.
    void setAIStep(bool on);
    // `modes` followed by every built-in that is neither in `except` nor
    // already in the list (by id), in built-in order.
    static std::vector<Mode> mergingBuiltins(std::vector<Mode> modes, const std::set<Uuid>& except);
};

template <>
struct CaseNames<Mode::Kind> {
    static constexpr std::array<std::pair<Mode::Kind, std::string_view>, 3> table{{
        {Mode::Kind::raw, "raw"},
        {Mode::Kind::rewrite, "rewrite"},
        {Mode::Kind::translate, "translate"},
    }};
};

template <>
struct CaseNames<Mode::Input> {
    static constexpr std::array<std::pair<Mode::Input, std::string_view>, 2> table{{
        {Mode::Input::voice, "voice"},
        {Mode::Input::selection, "selection"},
    }};
};

template <>
struct CaseNames<Mode::Output> {
    static constexpr std::array<std::pair<Mode::Output, std::string_view>, 4> table{{
        {Mode::Output::insert, "insert"},
        {Mode::Output::insertAndSend, "insertAndSend"},
        {Mode::Output::replaceSelection, "replaceSelection"},
        {Mode::Output::copy, "copy"},
    }};
};

template <>
struct CaseNames<Mode::Step> {
    static constexpr std::array<std::pair<Mode::Step, std::string_view>, 5> table{{
        {Mode::Step::fillers, "fillers"},
        {Mode::Step::replacements, "replacements"},
        {Mode::Step::termSpelling, "termSpelling"},
        {Mode::Step::tidy, "tidy"},
        {Mode::Step::ai, "ai"},
    }};
};

} // namespace orvane

template <>
struct std::hash<orvane::ModeExample> {
    std::size_t operator()(const orvane::ModeExample& example) const noexcept;
};

template <>
struct std::hash<orvane::Mode> {
    std::size_t operator()(const orvane::Mode& mode) const noexcept;
};
