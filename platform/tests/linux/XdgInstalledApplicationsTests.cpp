/*
 * Checks lookup of installed applications across a list of desktop-entry folders that are searched
 * in the order given. The fixture writes entries into a user folder and a system folder under a
 * temporary folder. It builds the lookup over those two plus a third folder that is never created.
 * The single test asks for desktop ids and window classes in several letter cases and compares
 * each answer with the expected entry or with nothing.
 */
#include "core/tests/support/TempFolder.h"
#include "platform/linux/XdgInstalledApplications.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since no entry folder exists yet. The stream is a temporary,
// so the file is closed before the call returns.
void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class InstalledApplicationsInFolders : public ::testing::Test {
protected:
    InstalledApplicationsInFolders()
    {
        write(user / "org.gnome.TextEditor.desktop",
            "[Desktop Entry]\nType=Application\nName=Мой редактор\nIcon=/home/me/editor.png\n");
        write(system / "org.gnome.TextEditor.desktop",
            "[Desktop Entry]\nType=Application\nName=Text Editor\nIcon=org.gnome.TextEditor\n");
        write(system / "firefox-esr.desktop",
            "[Desktop Entry]\nName=Firefox ESR\nIcon=firefox-esr\nStartupWMClass=Firefox-esr\n"
            "[Desktop Action new-window]\nName=New Window\nIcon=other\n");
        // This entry has no [Desktop Entry] group, and the test expects nothing for its id.
        write(system / "broken.desktop", "Name=No group\n");
        // This file has the right group but lacks the .desktop ending, and the test expects
        // nothing for its base name.
        write(system / "readme.txt", "[Desktop Entry]\nName=Not an entry\n");
    }

    test::TempFolder folder;
    fs::path user = folder.path() / "user/applications";
    fs::path system = folder.path() / "system/applications";
    // The user folder comes first and the last folder does not exist; every case below is still
    // answered with it in the list.
    XdgInstalledApplications installed{{user, system, folder.path() / "missing/applications"}};
};

TEST_F(InstalledApplicationsInFolders, FindsByDesktopIdOrWindowClass)
{
    struct Case {
        std::string asked;
        std::optional<InstalledApplication> found;
    };
    const std::vector<Case> cases{
        // The user's entry hides the system's one of the same id.
        {"org.gnome.TextEditor", InstalledApplication{"org.gnome.TextEditor", "Мой редактор", "/home/me/editor.png"}},
        {"ORG.GNOME.TEXTEDITOR", InstalledApplication{"org.gnome.TextEditor", "Мой редактор", "/home/me/editor.png"}},
        // A window class that an entry declares; the action's name and icon are not the entry's.
        {"Firefox-esr", InstalledApplication{"firefox-esr", "Firefox ESR", "firefox-esr"}},
        {"firefox-ESR", InstalledApplication{"firefox-esr", "Firefox ESR", "firefox-esr"}},
        {"broken", std::nullopt},
        {"readme", std::nullopt},
        {"com.example.Nothing", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the asked string in any failure, so a failing case shows which one it was.
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(installed.find(c.asked), c.found);
    }
}

} // namespace
} // namespace orvane
