#pragma once

// The status menu as it stands at one opening, built from the application's
// state. Nothing here touches a widget: the Qt layer shows the items and
// calls their actions.

#include <functional>
#include <string>
#include <vector>

#include "app/menu/logic/MenuItem.h"
#include "app/menu/logic/StatusMenuHost.h"
#include "core/common/Dates.h"

namespace orvane::menu {

// What the menu needs beyond the host: the texts and actions of the desktop
// it runs on, and the moment it opens.
struct MenuEnvironment {
    std::string releaseNotesTitle;
    std::string updatesTitle;
    Date now = 0;
    std::string timeZone; // of the records' times; empty: the system's
    // Replaces the clipboard with plain text (the user's explicit choice).
    std::function<void(const std::string&)> copyPlainText;
    // Asks the user for an audio or video file and hands it to the host.
    std::function<void()> pickFile;
    // Tells the user why a command does nothing now (title, detail).
    std::function<void(const std::string&, const std::string&)> explain;
};

// What the start/stop item says when it is chosen while the last dictation
// is still being processed.
inline constexpr const char* busyTitle = "Диктовка ещё обрабатывается";
inline constexpr const char* busyDetail = "Новую можно начать, когда текст предыдущей будет готов";

// Items in order: the health line (when there is a problem), start/stop, the
// model, mode and language submenus, the recent records, paste-last, the
// dictionary, a file to transcribe, settings, release notes, updates, quit.
Menu buildStatusMenu(StatusMenuHost& host, const MenuEnvironment& environment);

// The parts, each also used on its own.
MenuItem startStopItem(StatusMenuHost& host, const AppSettings& settings, const MenuEnvironment& environment);
std::vector<MenuItem> choiceSubmenus(StatusMenuHost& host, const AppSettings& settings);
MenuItem recentSubmenu(StatusMenuHost& host, const MenuEnvironment& environment);
// The languages offered for an engine: automatic when it detects, each code,
// Russian + English when it takes several and knows both, and the stored
// choice when it is none of these.
std::vector<LanguageSet> languageChoices(const LanguageSupport& support, const LanguageSet& stored);

} // namespace orvane::menu
