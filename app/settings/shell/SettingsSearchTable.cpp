/*
 * Holds the fixed table of settings that the sidebar search knows, each tied to its section with a
 * title, an optional subtitle and keywords. A flag marks the rows shown only where the build
 * updates itself. items(scope) filters the table by that flag and keeps table order, while items()
 * caches the unfiltered list. blocks() gives the sidebar's fixed grouping of sections. Each table
 * is built in a function-local static on first use.
 */
#include "app/settings/shell/SettingsSearchTable.h"

namespace orvane::settings {

namespace {

using ui::SettingsSection;

// A setting of the table, and whether its page shows it only where the
// build updates itself.
struct Entry {
    // The constructor is implicit so that makeEntries can list plain SearchItems, which become
    // entries with needsUpdater false.
    Entry(SearchItem item, bool needsUpdater = false)
        : item(std::move(item))
        , needsUpdater(needsUpdater)
    {
    }
    SearchItem item;
    bool needsUpdater;
};

// A null subtitle becomes std::nullopt rather than an empty string, so rows without a second line
// carry no subtitle.
SearchItem item(SettingsSection section, const char* title, const char* subtitle, QStringList keywords)
{
    return {section, QString::fromUtf8(title),
        subtitle ? std::optional<QString>(QString::fromUtf8(subtitle)) : std::nullopt, std::move(keywords)};
}

// Marks the item so that items(scope) drops it unless scope.updatesItself is true.
Entry withUpdaterOnly(SearchItem item)
{
    return {std::move(item), true};
}

std::vector<Entry> makeEntries()
{
    using S = SettingsSection;
    // Search results keep this order; rows run section by section: general, audio, models, modes,
    // dictionary, history, about.
    return {
        item(S::general, "Горячие клавиши", "Диктовка, вставить последнее, вернуть текст без ИИ",
            {"клавиша", "hotkey", "F6"}),
        item(S::general, "Как работает клавиша диктовки", nullptr, {"удержание", "нажатие", "режим записи"}),
        item(S::general, "Вставка текста", "Способ вставки, буфер обмена, пробел после вставки",
            {"вставить", "буфер", "Chromium", "браузер", "курсор"}),
        item(S::general, "Плашка записи", "Вид, место, текст во время речи", {"плашка", "индикатор", "оверлей"}),
        item(S::general, "Звук начала и конца записи", nullptr, {"звук"}),
        item(S::general, "Запускать при входе в систему", nullptr, {"автозапуск", "вход"}),
        // What sends such links on this desktop.
        item(S::general, "Управление ссылками orvane://", nullptr, {"ярлык", "скрипт", "сайт", "xdg-open"}),
        // The report service is the application's own client.
        item(S::general, "Отправлять отчёты об ошибках", nullptr, {"отчёт", "Orvane", "ошибки"}),
        item(S::audio, "Микрофоны по приоритету", nullptr, {"микрофон", "AirPods", "наушники"}),
        item(S::audio, "Чувствительность", "Обычная и во время записи", {"громкость", "уровень", "усиление"}),
        item(S::audio, "Обрезать тишину в начале и в конце", nullptr, {"тишина"}),
        item(S::audio, "Режим без рук: остановить после тишины", nullptr, {"без рук", "автостоп", "пауза"}),
        item(S::audio, "Музыка и видео во время записи", nullptr, {"музыка", "пауза", "тише", "видео"}),
        item(S::models, "Распознавание речи", "Whisper, Parakeet, Linux, облако",
            {"модель", "Whisper", "Parakeet", "OpenAI", "Groq", "Deepgram", "ElevenLabs", "ключ", "API"}),
        item(S::models, "Обработка текста", "ИИ для режимов",
            {"ИИ", "Claude", "Anthropic", "OpenAI", "Ollama", "LM Studio", "ключ", "API"}),
        item(S::models, "Распознавать во время записи (бета)", nullptr, {"живой текст", "поток"}),
        item(S::models, "Детектор речи (паузы и шум)", nullptr, {"VAD"}),
        item(S::models, "Отбрасывать «галлюцинации»", nullptr, {"галлюцинации", "мусор"}),
        item(S::models, "Выгружать неиспользуемые модели из памяти", nullptr, {"память", "RAM"}),
        item(S::models, "Ждать ответа облака", nullptr, {"тайм-аут", "таймаут"}),
        item(S::modes, "Режимы диктовки", "Язык, модель и обработка ИИ для каждого режима",
            {"режим", "промпт", "инструкция", "письмо", "перевод"}),
        item(S::modes, "Режим по приложению", "Выбирать режим по приложению или сайту",
            {"правило", "приложение", "сайт"}),
        item(S::dictionary, "Словарь", "Слова и замены", {"термины", "замена", "имена"}),
        item(S::dictionary, "Учиться на моих исправлениях", nullptr, {"обучение", "исправления"}),
        item(S::history, "История диктовок", nullptr, {"история", "записи", "аудио"}),
        item(S::history, "Хранить текст и аудио", nullptr, {"срок", "удалять", "хранение"}),
        item(S::about, "Статистика", nullptr, {"слова", "сэкономлено"}),
        item(S::about, "Журнал", nullptr, {"лог", "диагностика"}),
        item(S::about, "Первоначальная настройка", nullptr, {"знакомство", "разрешения"}),
        item(S::about, "Сбросить все настройки", nullptr, {"сброс"}),
        // The updates come from the application's own signed feed; a build
        // without its updater hides the switch.
        withUpdaterOnly(item(
            S::about, "Проверять обновления автоматически", nullptr, {"обновление", "версия", "update", "feed"})),
        item(S::about, "Что нового", "Все изменения по версиям", {"изменения", "история", "версии", "changelog"}),
    };
}

const std::vector<Entry>& entries()
{
    // A function-local static is initialised once, on the first call, and every later call shares
    // it.
    static const std::vector<Entry> table = makeEntries();
    return table;
}

} // namespace

std::vector<SearchItem> SettingsSearchTable::items(const SearchScope& scope)
{
    std::vector<SearchItem> shown;
    // An entry passes when it needs no updater or the scope has one; with updatesItself false, the
    // automatic-update switch is the only row left out, giving 31 of the 32.
    for (const Entry& entry : entries())
        if (!entry.needsUpdater || scope.updatesItself)
            shown.push_back(entry.item);
    return shown;
}

const std::vector<SearchItem>& SettingsSearchTable::items()
{
    // Built with updatesItself true, so nothing is filtered and every row is copied once into its
    // own static.
    static const std::vector<SearchItem> table = items(SearchScope{.updatesItself = true});
    return table;
}

const std::vector<std::vector<ui::SettingsSection>>& SettingsSearchTable::blocks()
{
    using S = SettingsSection;
    // Three blocks in sidebar order, and each section the table uses sits in exactly one of them.
    static const std::vector<std::vector<SettingsSection>> sidebar{
        {S::general, S::audio, S::models}, {S::modes, S::dictionary}, {S::history, S::about}};
    return sidebar;
}

} // namespace orvane::settings
