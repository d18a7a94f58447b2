/*
 * Maps the ids a Linux desktop reports onto stored application ids using one fixed table of
 * lower-case Linux id and stored id pairs, searched in order. mapped() looks up one Linux id,
 * while linuxIDs() and shownID() go from a stored id back to Linux ids. storedID() chooses an
 * application's id from its desktop id and window class and prefers any mapped form. isTerminal()
 * and pastesWithShift() test stored ids for terminal behaviour.
 */
#include "platform/input/AppIDs.h"

#include <array>
#include <utility>

#include "core/common/TextServices.h"

namespace orvane::AppIDs {

namespace {

// The stored id shared by every terminal row, which isTerminal() compares against. The table's
// declared size of 66 must equal its row count when rows are added or removed: more rows fail to
// compile, and fewer leave pairs of empty strings at the end.
constexpr std::string_view terminal = "com.apple.Terminal";

// Linux ids in lower case.
constexpr std::array<std::pair<std::string_view, std::string_view>, 66> table{{
    // terminals
    {"org.gnome.terminal", terminal},
    {"gnome-terminal", terminal},
    {"gnome-terminal-server", terminal},
    {"org.gnome.console", terminal},
    {"kgx", terminal},
    {"org.kde.konsole", terminal},
    {"konsole", terminal},
    {"xterm", terminal},
    {"uxterm", terminal},
    {"urxvt", terminal},
    {"rxvt", terminal},
    {"xfce4-terminal", terminal},
    {"mate-terminal", terminal},
    {"lxterminal", terminal},
    {"qterminal", terminal},
    {"terminator", terminal},
    {"tilix", terminal},
    {"com.gexperts.tilix", terminal},
    {"alacritty", terminal},
    {"kitty", terminal},
    {"foot", terminal},
    {"org.wezfurlong.wezterm", terminal},
    {"wezterm", terminal},
    // browsers
    {"google-chrome", "com.google.Chrome"},
    {"com.google.chrome", "com.google.Chrome"},
    {"chromium", "com.google.Chrome"},
    {"chromium-browser", "com.google.Chrome"},
    {"org.chromium.chromium", "com.google.Chrome"},
    {"google-chrome-unstable", "com.google.Chrome.canary"},
    {"brave-browser", "com.brave.Browser"},
    {"com.brave.browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"com.microsoft.edge", "com.microsoft.edgemac"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
    {"vivaldi", "com.vivaldi.Vivaldi"},
    {"opera", "com.operasoftware.Opera"},
    {"yandex-browser", "ru.yandex.desktop.yandex-browser"},
    {"yandex-browser-stable", "ru.yandex.desktop.yandex-browser"},
    {"firefox", firefox},
    {"firefox-esr", firefox},
    {"org.mozilla.firefox", firefox},
    // messengers, mail, editors
    {"telegram-desktop", "com.tdesktop.Telegram"},
    {"telegramdesktop", "com.tdesktop.Telegram"},
    {"org.telegram.desktop", "com.tdesktop.Telegram"},
    {"whatsapp", "net.whatsapp.WhatsApp"},
    {"slack", "com.tinyspeck.slackmacgap"},
    {"com.slack.slack", "com.tinyspeck.slackmacgap"},
    {"thunderbird", "com.apple.mail"},
    {"org.mozilla.thunderbird", "com.apple.mail"},
    {"evolution", "com.apple.mail"},
    {"org.gnome.evolution", "com.apple.mail"},
    {"code", "com.microsoft.VSCode"},
    {"com.visualstudio.code", "com.microsoft.VSCode"},
    {"cursor", "com.todesktop.230313mzl4w4u92"},
    // remote desktops and screen sharing
    {"org.remmina.remmina", "com.microsoft.rdc.macos"},
    {"remmina", "com.microsoft.rdc.macos"},
    {"org.gnome.connections", "com.apple.ScreenSharing"},
    {"vinagre", "com.apple.ScreenSharing"},
    {"parsecd", "tv.parsec.www"},
    // file managers
    {"org.gnome.nautilus", fileManager},
    {"nautilus", fileManager},
    {"org.kde.dolphin", fileManager},
    {"dolphin", fileManager},
    {"thunar", fileManager},
    {"nemo", fileManager},
    {"pcmanfm", fileManager},
}};

} // namespace

std::optional<std::string> mapped(std::string_view linuxID)
{
    // Table keys are all lower case, so the input is lowered before the comparison; an id reported
    // in mixed case matches its lower-case row.
    const std::string key = TextServices::lowercased(linuxID);
    // A linear scan that returns the first matching row.
    for (const auto& [id, stored] : table)
        if (id == key)
            return std::string(stored);
    return std::nullopt;
}

std::vector<std::string> linuxIDs(std::string_view storedID)
{
    std::vector<std::string> ids;
    for (const auto& [id, stored] : table)
        if (stored == storedID)
            ids.emplace_back(id);
    return ids;
}

std::string shownID(std::string_view storedID)
{
    std::vector<std::string> ids = linuxIDs(storedID);
    // For the terminal id this is the first terminal row; an id outside the table is shown as it
    // is.
    return ids.empty() ? std::string(storedID) : std::move(ids.front());
}

std::optional<std::string> storedID(const ActiveApplication& app)
{
    // Both fields are tried against the table first, so a mapped window class wins over an
    // unmapped desktop id.
    for (const std::string* id : {&app.appID, &app.windowClass})
        if (!id->empty())
            if (auto stored = mapped(*id))
                return stored;
    // Unmapped ids are returned as reported, with their case unchanged.
    if (!app.appID.empty())
        return app.appID;
    if (!app.windowClass.empty())
        return app.windowClass;
    return std::nullopt;
}

bool isTerminal(std::string_view storedID)
{
    // No table row produces the second id; it matches only when an application reports exactly
    // that id as its own.
    return storedID == terminal || storedID == "com.googlecode.iterm2";
}

bool pastesWithShift(std::string_view storedID)
{
    // Delegates to isTerminal, so the two functions always agree.
    return isTerminal(storedID);
}

} // namespace orvane::AppIDs
