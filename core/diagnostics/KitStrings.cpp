/*
 * Looks up each English key in a fixed Russian table and returns the translation, or the key
 * itself when the table has no entry. The two-argument form translates first, then fills every
 * "%@" in the result with one value, so placeholders work the same in translated and untranslated
 * text.
 */
#include "core/diagnostics/KitStrings.h"

#include <map>

namespace orvane::KitStrings {

namespace {

// Function-local static: the table is built once, on the first lookup, and lives until exit. Its
// string_views point at string literals, so they stay valid for the whole process.
const std::map<std::string_view, std::string_view>& russian()
{
    static const std::map<std::string_view, std::string_view> table{
        {"Send error reports", "Отправлять отчёты об ошибках"},
        {"Help improve %@", "Помогите улучшить %@"},
        {"If something breaks, the developer gets a technical report: computer model, versions, app state, event "
         "log. Your texts, recordings and files are never sent.",
            "Если что-то сломается, разработчик получит технический отчёт: модель компьютера, версии, состояние "
            "приложения, журнал событий. Ваши тексты, записи и файлы никогда не отправляются."},
        {"You can turn this off in Settings → %@.", "Это можно выключить в Настройках → %@."},
        {"You can change this in Settings.", "Это можно изменить в Настройках."},
        {"Send Reports", "Отправлять"},
        {"Not Now", "Не сейчас"},
        {"Accessibility", "Универсальный доступ"},
        {"Input Monitoring", "Мониторинг ввода"},
        {"Microphone", "Микрофон"},
        {"Screen Recording", "Запись экрана"},
        {"Speech Recognition", "Распознавание речи"},
        {"Search settings…", "Поиск настроек…"},
        {"Search", "Поиск"},
        {"Back", "Назад"},
        {"Forward", "Вперёд"},
        {"Version %@", "Версия %@"},
        {"Show", "Показать"},
        {"No Results for “%@”", "Ничего не найдено по запросу «%@»"},
    };
    return table;
}

} // namespace

std::string localized(std::string_view key)
{
    if (auto it = russian().find(key); it != russian().end())
        return std::string(it->second);
    return std::string(key);
}

std::string localized(std::string_view key, std::string_view value)
{
    std::string text = localized(key);
    // The search resumes just past the inserted value, so a value that itself contains "%@" is not
    // expanded again. Example: "Version %@" with "%@1" becomes "Версия %@1", and the next search
    // starts after "%@1" and ends the loop. An empty value removes each placeholder.
    for (std::size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + value.size()))
        text.replace(at, 2, value);
    return text;
}

} // namespace orvane::KitStrings
