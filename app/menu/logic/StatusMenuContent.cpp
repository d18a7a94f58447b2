/*
 * Builds the status menu as a tree of plain MenuItem values from the host's state at one opening:
 * a settings snapshot, the recent records and the engine statuses. Each item's action is a closure
 * that captures the host by reference, so the host must outlive the menu. Choice items rewrite one
 * settings field through changeSettings, which reads the document again at click time. The model
 * and language submenus check the stored global choices but take their titles from the settings
 * the active mode makes effective, and they add a note when the mode overrides them.
 */
#include "app/menu/logic/StatusMenuContent.h"

#include <algorithm>

#include "app/menu/logic/MenuKeyEquivalent.h"
#include "app/menu/logic/MenuText.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"

namespace orvane::menu {

namespace {

using Phase = overlay::OverlayModel::Phase;

// At most this many records are listed, taken from the front of the host's list, which holds the
// newest first.
constexpr std::size_t recentLimit = 10;
// Character limit passed to snippet for each record's title.
constexpr std::size_t snippetLimit = 48;

MenuItem actionItem(std::string title, std::string symbol, std::function<void()> action)
{
    MenuItem item;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.action = std::move(action);
    return item;
}

// Unlike actionItem, marks the item as a submenu and carries children instead of an action.
MenuItem submenu(std::string title, std::string symbol, std::vector<MenuItem> children)
{
    MenuItem item;
    item.kind = MenuItem::Kind::submenu;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.children = std::move(children);
    return item;
}

// The application's own shortcuts use Control, as Linux applications do.
MenuShortcut controlKey(char32_t key)
{
    return MenuShortcut{key, HotkeyModifiers::control};
}

// Takes the store's document as it is now, changes one field and hands it back.
void changeSettings(StatusMenuHost& host, const std::function<void(AppSettings&)>& change)
{
    // Reads the document again when the item is clicked, so changes made since the menu opened are
    // kept rather than overwritten by the menu's older snapshot.
    AppSettings settings = host.settings();
    change(settings);
    host.setSettings(settings);
}

MenuItem engineItem(StatusMenuHost& host, const AppSettings& settings, const std::string& id, std::string title)
{
    // The id is captured by value. The menu's settings copy is used only for the checkmark, never
    // for the write.
    MenuItem item = actionItem(std::move(title), {},
        [&host, id] { changeSettings(host, [&](AppSettings& s) { s.recognition.activeEngineID = id; }); });
    item.checked = id == settings.recognition.activeEngineID;
    const auto status = host.engineStatus(id).kind();
    using Case = ModelManager::Status::Case;
    // An engine can be picked while it is ready, ready with a note, or preparing. Any other status
    // greys the item out.
    item.enabled = status == Case::ready || status == Case::readyWithNote || status == Case::preparing;
    return item;
}

MenuItem modelSubmenu(StatusMenuHost& host, const AppSettings& settings, const Mode& mode, const AppSettings& effective)
{
    std::vector<MenuItem> items;
    // When the mode has its own engine, the list below edits only the shared choice, and the note
    // above it says so.
    if (mode.engineID) {
        items.push_back(
            MenuItem::text("Режим «" + mode.name + "» использует свою модель (Настройки → Режимы). Ниже — общая."));
        items.push_back(MenuItem::separator());
    }
    for (const auto& row : EngineCatalog::local())
        items.push_back(engineItem(host, settings, row.id, row.name));
    items.push_back(MenuItem::separator());
    for (const auto& row : EngineCatalog::cloud())
        items.push_back(engineItem(host, settings, row.id, row.name + " (облако)"));
    // The title names the engine actually in use under the active mode. An id no catalog knows is
    // shown as the raw id.
    const std::string& active = effective.recognition.activeEngineID;
    return submenu("Модель: " + host.engineName(active).value_or(active), "cpu", std::move(items));
}

MenuItem modeSubmenu(StatusMenuHost& host, const AppSettings& settings)
{
    std::vector<MenuItem> items;
    // One checkable item per mode, in stored order. Picking one sets activeID.
    for (const auto& mode : settings.modes.list) {
        MenuItem item = actionItem(mode.name, {},
            [&host, id = mode.id] { changeSettings(host, [&](AppSettings& s) { s.modes.activeID = id; }); });
        item.checked = mode.id == settings.modes.activeID;
        items.push_back(std::move(item));
    }
    items.push_back(MenuItem::separator());
    MenuItem automatic = actionItem("Выбирать режим по приложению", {},
        [&host] { changeSettings(host, [](AppSettings& s) { s.modes.autoByApp = !s.modes.autoByApp; }); });
    automatic.checked = settings.modes.autoByApp;
    items.push_back(std::move(automatic));
    // An active id that matches no mode leaves the title with a dash.
    const auto active = SettingsQueries::mode(settings, settings.modes.activeID);
    return submenu("Режим: " + (active ? active->name : std::string("—")), "slider.horizontal.3", std::move(items));
}

MenuItem languageSubmenu(
    StatusMenuHost& host, const AppSettings& settings, const Mode& mode, const AppSettings& effective)
{
    const std::string& engine = effective.recognition.activeEngineID;
    // The offered languages follow the engine the active mode makes effective, together with the
    // model chosen for that engine.
    const LanguageSupport support
        = EngineCatalog::languageSupport(engine, ModelChoice::modelForEngine(effective, engine));
    std::vector<MenuItem> items;
    if (mode.language) {
        items.push_back(
            MenuItem::text("Режим «" + mode.name + "» использует свой язык (Настройки → Режимы). Ниже — общий."));
        items.push_back(MenuItem::separator());
    }
    // The list comes from the effective engine's support, but the checkmark compares against the
    // stored global language. languageChoices appends that language when the engine lacks it, so
    // one item is always checked.
    for (const auto& set : languageChoices(support, settings.recognition.language)) {
        MenuItem item = actionItem(CoreTexts::title(set), {},
            [&host, set] { changeSettings(host, [&](AppSettings& s) { s.recognition.language = set; }); });
        item.checked = set == settings.recognition.language;
        items.push_back(std::move(item));
    }
    // The title shows the effective language as the engine normalizes it, which can differ from
    // the checked global item.
    return submenu("Язык: " + CoreTexts::title(support.normalized(effective.recognition.language)), "character.bubble",
        std::move(items));
}

} // namespace

MenuItem startStopItem(StatusMenuHost& host, const AppSettings& settings, const MenuEnvironment& environment)
{
    // The title and symbol follow the overlay phase when the menu opens. The action reads the
    // dictation state at click time, so it acts on the state at that moment.
    const bool recording = host.overlayPhase() == Phase::recording;
    MenuItem item = actionItem(recording ? "Остановить запись" : "Начать диктовку", recording ? "stop.circle" : "mic",
        [&host, explain = environment.explain] {
            switch (host.dictationState()) {
            case DictationState::idle: host.startDictation(); break;
            case DictationState::recording: host.stopDictation(); break;
            // While the previous dictation is still being processed, the item neither starts nor
            // stops anything. It only explains, and only when the environment provides explain.
            case DictationState::processing:
                if (explain)
                    explain(busyTitle, busyDetail);
                break;
            }
        });
    // Shows the main dictation hotkey beside the item, as menuKeyEquivalent renders it.
    item.shortcut = menuKeyEquivalent(settings.hotkeys.main);
    return item;
}

std::vector<MenuItem> choiceSubmenus(StatusMenuHost& host, const AppSettings& settings)
{
    // Falls back to a default mode when activeID matches none, so all three submenus always have a
    // mode to read.
    const Mode mode = SettingsQueries::modeOrDefault(settings, settings.modes.activeID);
    const AppSettings effective = SettingsQueries::effective(settings, mode);
    return {modelSubmenu(host, settings, mode, effective), modeSubmenu(host, settings),
        languageSubmenu(host, settings, mode, effective)};
}

MenuItem recentSubmenu(StatusMenuHost& host, const MenuEnvironment& environment)
{
    const auto& records = host.recent();
    std::vector<MenuItem> items;
    // The formatters are built once here and shared by every record's time badge.
    const MenuTimes times(environment.timeZone);
    for (std::size_t i = 0; i < records.size() && i < recentLimit; ++i) {
        const HistoryRecord& record = records[i];
        // An empty transcript shows a dash in the title and tooltip, but the copy action still
        // hands over the empty text.
        const std::string text = record.finalText.empty() ? "—" : record.finalText;
        MenuItem item = actionItem(
            snippet(text, snippetLimit), {}, [copy = environment.copyPlainText, finalText = record.finalText] {
                if (copy)
                    copy(finalText);
            });
        item.tooltip = "Нажми, чтобы скопировать:\n" + text;
        item.badge = times.text(record.date, environment.now);
        items.push_back(std::move(item));
    }
    // The placeholder appears only when there are no records. The history item follows in either
    // case.
    if (records.empty())
        items.push_back(MenuItem::text("Здесь появятся последние диктовки"));
    items.push_back(MenuItem::separator());
    // nullopt opens the history window without scrolling to any record.
    MenuItem all = actionItem("Вся история…", {}, [&host] { host.openHistory(std::nullopt); });
    all.shortcut = controlKey(U'h');
    items.push_back(std::move(all));
    return submenu("Недавнее", "clock", std::move(items));
}

std::vector<LanguageSet> languageChoices(const LanguageSupport& support, const LanguageSet& stored)
{
    std::vector<LanguageSet> choices;
    // Example: an engine that detects, lists Russian and English and takes several yields
    // automatic, Russian, English, then Russian + English. A stored set outside these is appended
    // last.
    if (support.detects)
        choices.push_back(LanguageSet::automatic());
    for (const auto& code : support.codes)
        choices.push_back(LanguageSet({code}));
    const LanguageSet both = LanguageSet::russianEnglish();
    // The combined set is offered only when each of its codes appears in the engine's list.
    const bool knowsBoth = std::all_of(both.codes.begin(), both.codes.end(), [&](const std::string& code) {
        return std::find(support.codes.begin(), support.codes.end(), code) != support.codes.end();
    });
    if (support.several && knowsBoth)
        choices.push_back(both);
    // LanguageSet equality decides duplicates, so a stored single language that is already listed
    // is not added twice.
    if (std::find(choices.begin(), choices.end(), stored) == choices.end())
        choices.push_back(stored);
    return choices;
}

Menu buildStatusMenu(StatusMenuHost& host, const MenuEnvironment& environment)
{
    // One snapshot for the whole build, so every item reflects the same document.
    const AppSettings settings = host.settings();
    Menu menu;
    // The health line leads the menu, and its action asks the host to fix the problem.
    if (const auto problem = host.healthProblem()) {
        menu.push_back(actionItem(*problem, "exclamationmark.triangle", [&host] { host.fixHealthProblem(); }));
        menu.push_back(MenuItem::separator());
    }
    menu.push_back(startStopItem(host, settings, environment));
    menu.push_back(MenuItem::separator());
    for (auto& item : choiceSubmenus(host, settings))
        menu.push_back(std::move(item));
    menu.push_back(MenuItem::separator());
    menu.push_back(recentSubmenu(host, environment));

    MenuItem pasteLast = actionItem("Вставить последнее ещё раз", "doc.on.clipboard", [&host] { host.pasteLast(); });
    if (settings.hotkeys.pasteLast)
        pasteLast.shortcut = menuKeyEquivalent(*settings.hotkeys.pasteLast);
    // Paste-last is greyed out while there are no recent records.
    pasteLast.enabled = !host.recent().empty();
    menu.push_back(std::move(pasteLast));
    menu.push_back(MenuItem::separator());

    menu.push_back(actionItem("Словарь…", "book", [&host] { host.openDictionary(); }));
    // pickFile is copied in. Without it, choosing the item does nothing.
    menu.push_back(actionItem("Распознать аудиофайл…", "waveform.badge.plus", [pick = environment.pickFile] {
        if (pick)
            pick();
    }));
    MenuItem settingsItem = actionItem("Настройки…", "gearshape", [&host] { host.openSettings(); });
    settingsItem.shortcut = controlKey(U',');
    menu.push_back(std::move(settingsItem));
    // The titles of these two items come from the environment.
    menu.push_back(actionItem(environment.releaseNotesTitle, "sparkles", [&host] { host.showReleaseNotes(); }));
    menu.push_back(actionItem(environment.updatesTitle, "arrow.down.circle", [&host] { host.checkForUpdates(); }));
    menu.push_back(MenuItem::separator());
    MenuItem quit = actionItem("Выйти из Orvane", "power", [&host] { host.quit(); });
    quit.shortcut = controlKey(U'q');
    menu.push_back(std::move(quit));
    return menu;
}

} // namespace orvane::menu
