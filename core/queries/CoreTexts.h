#pragma once

// The Russian texts that the user sees for the core types: the sentence of
// every error, the notice of every text issue, the label of a hotkey, the
// names of languages and language choices, and the note that explains what an
// engine makes of a language choice.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rewrite/TextIssue.h"
#include "core/common/OrvaneError.h"
#include "core/engine/LanguageSet.h"
#include "core/engine/LanguageSupport.h"
#include "core/settings/Hotkey.h"
#include "core/settings/StoredEnums.h"

namespace orvane::CoreTexts {

// The error as one sentence for the user; present for every case.
std::string errorDescription(const OrvaneError& error);

// The notice shown when the language-model step was skipped or its answer
// dropped; every one says that the spoken text was inserted instead.
std::string text(const TextIssue& issue);

// The label of a hotkey wherever it is shown, as Linux writes it: a lone
// modifier key by its name ("Правый Ctrl"), else the modifiers and the key
// joined by "+" ("Alt+Space", "Shift+F6", "F6"); "—" for an empty spec.
std::string displayString(const HotkeySpec& spec);

// The twelve language codes with their Russian names ("ru" → "Русский").
const std::map<std::string, std::string, std::less<>>& languageNames();
// The language choices offered first: Russian + English, Russian, English, automatic.
const std::vector<LanguageSet>& commonLanguageSets();
// "Авто" for the automatic set; otherwise the names (or unknown codes as they
// are) joined by " + ".
std::string title(const LanguageSet& set);

// What happens to the sound playing while the user dictates ("Не трогать", …).
std::string title(PlaybackAction action);

// Why an engine named `engineName` will not use `set` as chosen, and what it
// uses instead; absent when the engine takes the set unchanged.
std::optional<std::string> note(const LanguageSupport& support, const LanguageSet& set, std::string_view engineName);

} // namespace orvane::CoreTexts
