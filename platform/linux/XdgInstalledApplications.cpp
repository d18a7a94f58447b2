/*
 * Finds an installed application by scanning desktop entries in the configured folders, first by
 * file name and then by declared window class. read turns the Name and Icon of a file's [Desktop
 * Entry] group into an InstalledApplication.
 */
#include "platform/linux/XdgInstalledApplications.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane {

namespace {

// Case-insensitive byte comparison through tolower; the lengths must match first.
bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<std::filesystem::path> standardFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME wins over HOME/.local/share, and a set but empty variable counts as unset.
    // Then come the non-empty entries of XDG_DATA_DIRS in order, or the two standard folders when
    // it is unset or empty.
    if (dataHome && *dataHome)
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    else if (home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty())
            folders.emplace_back(std::filesystem::path(dir) / "applications");
    return folders;
}

} // namespace

XdgInstalledApplications::XdgInstalledApplications(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders))
{
}

XdgInstalledApplications::XdgInstalledApplications()
    : XdgInstalledApplications(standardFolders())
{
}

std::optional<InstalledApplication> XdgInstalledApplications::read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    InstalledApplication app;
    app.desktopID = file.stem().string();
    bool inEntry = false;
    bool isEntry = false;
    for (std::string line; std::getline(in, line);) {
        // Each group header turns reading on or off, so keys of other groups are ignored. A file
        // with no [Desktop Entry] group at all yields none.
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            isEntry = isEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view key = std::string_view(line).substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // Only these exact keys count, so localized keys such as Name[de] are skipped; a repeated
        // key keeps its last value.
        if (key == "Name")
            app.name = value;
        else if (key == "Icon")
            app.icon = value;
    }
    if (!isEntry)
        return std::nullopt;
    return app;
}

std::optional<InstalledApplication> XdgInstalledApplications::find(std::string_view idOrClass)
{
    if (idOrClass.empty())
        return std::nullopt;
    // By file name first, in folder order; then by the window class an entry declares.
    for (const auto& folder : folders_) {
        std::error_code error;
        // The error_code overload makes a missing or unreadable folder yield no files instead of
        // throwing. A name match that does not parse lets the search go on.
        for (const auto& file : std::filesystem::directory_iterator(folder, error))
            if (file.path().extension() == ".desktop" && sameText(file.path().stem().string(), idOrClass))
                if (auto app = read(file.path()))
                    return app;
    }
    for (const auto& folder : folders_) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
            if (file.path().extension() != ".desktop")
                continue;
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);)
                if (line.starts_with("StartupWMClass=") && sameText(std::string_view(line).substr(15), idOrClass))
                    return read(file.path());
        }
    }
    return std::nullopt;
}

} // namespace orvane
