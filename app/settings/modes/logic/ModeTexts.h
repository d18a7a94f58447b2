#pragma once

// The texts of the modes page that are worked out from the settings: the
// examples count, the instruction's title, a card's summary and the main
// hotkey's hint, and the labels of the mode's option menus.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/AppSettings.h"
#include "core/settings/Mode.h"

namespace orvane::modes {

// "1 пример", "3 примера", "11 примеров".
std::string examplesCount(std::int64_t count);

// The matching preset's name, else "Своя инструкция" for a non-blank
// instruction, else "Инструкция не задана".
std::string instructionTitle(const Mode& mode);

// "<source> · ИИ: <instruction title in lower case>" or "<source> · без ИИ";
// the source is "выделенный текст" for selection input, else `engineName`.
std::string summary(const Mode& mode, std::string_view engineName);

// The hint of the main hotkey on the default mode's card; names up to three
// application rules while automatic choice is on.
std::string mainKeyHint(const AppSettings& settings);

// The result menu: every output in order, replaceSelection only for selection input.
std::vector<Mode::Output> outputOptions(const Mode& mode);
std::string outputLabel(Mode::Output output);

std::string inputLabel(Mode::Input input);

// The playback menu's label of following the general setting ("Как в общих
// (…)"); an action's own label is CoreTexts::title.
std::string playbackInheritedLabel(PlaybackAction general);
// The voice-detection menu: inherited "Как в общих (вкл|выкл)", "Включён", "Выключен".
std::string vadInheritedLabel(bool general);
std::string vadLabel(bool on);

// The tooltip of "Сделать по умолчанию".
std::string makeDefaultTooltip(const Mode& mode);

// The two texts of the confirmation before a mode is deleted: the question,
// and what goes with the mode (its instruction, examples and application
// rules), ending in the warning that nothing brings them back.
std::string deleteQuestion(const Mode& mode);
std::string deleteDetails(const AppSettings& settings, const Mode& mode);

} // namespace orvane::modes
