/*
 * Holds the window-free rules of the first-run guide: the step table, the page each index shows,
 * the texts of each page, the permission list with its button titles, and the two settings writes
 * the view-model applies. Everything except those last two only reads its arguments. The two
 * writers change only the document they are given, and the caller stores it.
 */
#include "app/onboarding/OnboardingContent.h"

#include <algorithm>

#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/services/EngineCatalog.h"

namespace orvane::OnboardingContent {

const std::vector<ui::OnboardingStep>& steps()
{
    // Built once on the first call and returned by reference, so callers may keep the reference.
    static const std::vector<ui::OnboardingStep> table{
        {"Привет", "hand.wave.fill", "orange"},
        {"Разрешения", "lock.shield.fill", "green"},
        {"Модель", "cpu.fill", "blue"},
        {"Плашка", "capsule.fill", "purple"},
        {"Клавиша и тест", "keyboard.fill", "gray"},
    };
    return table;
}

Page page(int index)
{
    switch (index) {
    case 0: return Page::welcome;
    case 1: return Page::permissions;
    case 2: return Page::model;
    case 3: return Page::pill;
    // Any index past 3, and any negative index, falls to the hotkey page.
    default: return Page::hotkey;
    }
}

std::string unreachableNote(const ui::OnboardingFlow& flow, int step)
{
    if (flow.isReachable(step))
        return {};
    const auto& steps = flow.steps();
    // Example: with furthest at 1, step 3 names steps[2], the step right before it. A reached step
    // the flow still refuses, step 0, or an index past the table gets the bare note.
    if (step > flow.furthest() && step > 0 && step <= static_cast<int>(steps.size()))
        return "недоступно, сначала пройди шаг «" + steps[static_cast<std::size_t>(step - 1)].title + "»";
    return "недоступно";
}

std::vector<PermissionLine> permissionLines(const std::string& activeEngineID, bool systemEngineReady)
{
    std::vector<PermissionLine> lines{
        {SystemPermission::microphone, "Чтобы слышать твой голос."},
        {SystemPermission::accessibility, "Чтобы ловить горячую клавишу, вставлять текст и показывать плашку у курсора."},
    };
    // Speech recognition is listed only while that engine is active and its status is not ready.
    if (activeEngineID == EngineID::appleSpeech && !systemEngineReady)
        lines.push_back({SystemPermission::speechRecognition, "Нужно только для встроенного движка Linux."});
    return lines;
}

std::string permissionAction(PermissionStatus status, bool wasRequested)
{
    if (status == PermissionStatus::granted)
        return "Разрешено";
    // A denied permission that was never requested still gets "Разрешить". Only a refusal after a
    // request sends the user to the settings.
    if (status == PermissionStatus::denied && wasRequested)
        return "Открыть настройки";
    return "Разрешить";
}

std::string modelSubtitle(bool builtInEngineRuns)
{
    // RecognitionPrefs{} yields the engine a fresh document makes active. If the catalog lacks it,
    // the size text is empty.
    const EngineInfo* row = EngineCatalog::info(RecognitionPrefs{}.activeEngineID);
    const std::string size = row ? row->sizeText : std::string();
    if (builtInEngineRuns)
        return "Работает на этом компьютере, без интернета. Whisper точнее всех расставляет знаки препинания — скачай "
               "его один раз ("
            + size
            + "); пока он не скачан, работает встроенный движок Linux (только английский). Поменять можно в "
              "Настройках → Модели.";
    return "Работает на этом компьютере, без интернета. Скачай Whisper один раз (" + size
        + "): он понимает русский и английский и точнее всех расставляет знаки препинания; Parakeet — быстрее. "
          "Встроенный движок Linux понимает только английский. Поменять можно в Настройках → Модели.";
}

std::string hotkeySubtitle(const HotkeySpec& main)
{
    return "Проверь: кликни в поле ниже, зажми " + CoreTexts::displayString(main) + " и скажи что-нибудь.";
}

std::optional<std::string> hotkeyFooter(const HotkeySpec& main)
{
    // Any hotkey other than F6 gets no footer.
    if (main != HotkeySpec::f6)
        return std::nullopt;
    return "На клавиатурах ноутбуков F6 часто занята системой (яркость, звук, «Не беспокоить»). Если запись не "
           "начинается — нажимай Fn + F6, включи Fn Lock, чтобы F1, F2 и т. д. работали как стандартные "
           "функциональные клавиши, или выбери другую клавишу выше.";
}

std::vector<LanguageSet> languageOptions(const LanguageSet& current)
{
    std::vector<LanguageSet> options = CoreTexts::commonLanguageSets();
    // Inserted at the front, so a current set that is not a common one is always present and
    // listed first.
    if (std::find(options.begin(), options.end(), current) == options.end())
        options.insert(options.begin(), current);
    return options;
}

std::string recordingStyleTitle(RecordingStyle style)
{
    switch (style) {
    case RecordingStyle::hybrid: return "Умный (короткое — старт/стоп, долгое — удержание)";
    case RecordingStyle::hold: return "Удерживать";
    case RecordingStyle::toggle: return "Нажать — начать, нажать — закончить";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string pillStyleTitle(PillStyleID style)
{
    return style == PillStyleID::pencil ? "Карандаш" : "Обычный";
}

std::string anchorTitle(OverlayAnchor anchor)
{
    switch (anchor) {
    case OverlayAnchor::caret: return "У текстового курсора";
    case OverlayAnchor::mouse: return "У курсора мыши";
    case OverlayAnchor::bottomCenter: return "Внизу экрана";
    }
    return {};
}

bool firstAppearance(AppSettings& settings)
{
    // After the first call the flag is set, so later calls return false and the caller saves only
    // once.
    if (settings.general.errorReportsAsked)
        return false;
    settings.general.errorReportsAsked = true;
    return true;
}

void finish(AppSettings& settings)
{
    // Only sets the completion flag. The caller stores the document.
    settings.general.onboardingCompleted = true;
}

} // namespace orvane::OnboardingContent
