#pragma once

// What the first-run guide shows and the rules behind it, without a window:
// the five steps, the texts of each page, which permissions the permissions
// page lists, the menus of the last page, and the settings writes of the
// guide's first appearance and of its end.

#include <optional>
#include <string>
#include <vector>

#include "app/uistate/OnboardingFlow.h"
#include "core/engine/LanguageSet.h"
#include "core/settings/AppSettings.h"
#include "platform/SystemPermission.h"

namespace orvane::OnboardingContent {

// The five steps in order: greeting, permissions, model, pill, hotkey and test.
const std::vector<ui::OnboardingStep>& steps();
enum class Page { welcome, permissions, model, pill, hotkey };
// The page of a step index; anything past the pill shows the hotkey page.
Page page(int index);

// One line of the permissions page.
struct PermissionLine {
    SystemPermission permission;
    std::string why;
    friend bool operator==(const PermissionLine&, const PermissionLine&) = default;
};
// The microphone and accessibility always; speech recognition only while the
// built-in engine is the active one and is not ready.
std::vector<PermissionLine> permissionLines(const std::string& activeEngineID, bool systemEngineReady);
// "Разрешено" when granted (no button); otherwise the button's title:
// "Открыть настройки" for a refused permission that was asked before, else "Разрешить".
std::string permissionAction(PermissionStatus status, bool wasRequested);

// What a screen reader hears about a step of the sidebar that cannot be
// chosen yet: "недоступно, сначала пройди шаг «…»" naming the step before it
// (the one to pass), or "недоступно" alone for a reached step the guide
// refuses; empty for a step that can be chosen.
std::string unreachableNote(const ui::OnboardingFlow& flow, int step);

// The model page's subtitle, naming the size of the engine a fresh settings
// document makes active (empty parentheses when the catalog lacks it). The
// built-in engine hears English only: it is named as the stand-in until the
// download only when it can hear the chosen language; otherwise the page leads
// to the models that can.
std::string modelSubtitle(bool builtInEngineRuns);

// The hotkey page's subtitle names the hotkey now set; the F6 footer shows only for F6.
std::string hotkeySubtitle(const HotkeySpec& main);
std::optional<std::string> hotkeyFooter(const HotkeySpec& main);

// The language menu: the four common sets, with the current set first when it is not one of them.
std::vector<LanguageSet> languageOptions(const LanguageSet& current);
std::string recordingStyleTitle(RecordingStyle style);
std::string pillStyleTitle(PillStyleID style);
std::string anchorTitle(OverlayAnchor anchor);

// Each appearance of the guide: the first one records that the report
// question was shown; reports stay as they are (off until the user turns the
// switch on). Returns whether anything changed.
bool firstAppearance(AppSettings& settings);
// The guide's end.
void finish(AppSettings& settings);

} // namespace orvane::OnboardingContent
