/*
 * Installs the application's desktop entry and makes it the default handler of its URL scheme in
 * the user's mimeapps.list. text builds the entry, passing the executable path through
 * execArgument. install writes it through writeIfDifferent, which leaves an identical file alone
 * and otherwise writes a temporary file and renames it over the target. install then runs
 * update-desktop-database on the folder when needed. withSchemeHandler edits the list text while
 * keeping its other lines, and install writes the list only when that text changed.
 */
#include "app/shell/DesktopEntry.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace orvane::DesktopEntry {

namespace {

// A path as one argument of the entry's Exec key: as it is when nothing in it
// is special (simple launchers such as xdg-open's own split at spaces and
// keep quotes), else quoted with the characters special inside quotes escaped.
std::string execArgument(const std::string& path)
{
    // plain requires a non-empty path that contains none of the listed characters; for example,
    // "/opt/orvane/bin/orvane" comes back unchanged, while an empty path is quoted.
    const bool plain = !path.empty() && path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos;
    if (plain)
        return path;
    // First pass: wrap the path in double quotes and put a backslash before each quote, backquote,
    // dollar sign and backslash. For example, /x/$y becomes "/x/\$y".
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    // Inside a desktop entry a backslash is itself escaped once more, and a
    // percent sign is a field code unless doubled.
    std::string escaped;
    // Second pass: double each backslash and percent sign, so "/x/\$y" becomes "/x/\\$y" and 50%
    // becomes 50%%.
    for (char c : out) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '%')
            escaped += "%%";
        else
            escaped += c;
    }
    return escaped;
}

// Reads the whole file as bytes; a file that cannot be opened yields empty text.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeIfDifferent(const std::filesystem::path& file, const std::string& text)
{
    std::error_code error;
    // When the file already holds exactly this text, the function succeeds without writing; the
    // check reads the whole file.
    if (std::filesystem::exists(file, error) && readFile(file) == text)
        return true;
    // An error here is not checked. A folder that could not be created shows up as the write below
    // failing.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temporary, file, error);
    // True only when the rename succeeded.
    return !error;
}

// Strips spaces, tabs and carriage returns from both ends; text made only of these comes back
// empty.
std::string trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Rebuilds the folder's media-type cache with update-desktop-database
// (desktop-file-utils); nothing happens where the program is missing.
void refreshMimeCache(const std::filesystem::path& folder)
{
    const std::string path = folder.string();
    char program[] = "update-desktop-database";
    char quiet[] = "-q";
    // The strings sit in writable arrays because posix_spawnp takes char* const[]. The folder's
    // string outlives the spawn.
    char* const argv[] = {program, quiet, const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawnp searches PATH. When the spawn fails, nothing is waited for.
    if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // waitpid is retried after EINTR so that the child is reaped; its exit status is ignored.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

std::string text(const std::filesystem::path& executable)
{
    // Exec ends with %u, so a launcher passes one URL or file. MimeType lists the scheme type and
    // then the file types; fileMimeTypes already ends with a semicolon.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvane\n"
           "Comment=Диктовка в любое поле\n"
           "Exec="
        + execArgument(executable.string())
        + " %u\n"
          "Icon=orvane\n"
          "Terminal=false\n"
          "StartupNotify=false\n"
          "Categories=Utility;Accessibility;\n"
          "MimeType="
        + std::string(schemeMimeType) + ";" + std::string(fileMimeTypes) + "\n";
}

std::string withSchemeHandler(std::string_view mimeapps)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(mimeapps)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    const std::string key(schemeMimeType);
    const std::string entry = key + "=" + std::string(fileName);
    std::optional<std::size_t> section;
    std::optional<std::size_t> sectionEnd;
    // section is the index of the "[Default Applications]" header, and sectionEnd is the index of
    // the first header after it. Lines are compared after trimming, so "x-scheme-handler/orvane =
    // other.desktop" inside the section also counts as a choice already made.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.starts_with('[')) {
            if (section && !sectionEnd)
                sectionEnd = i;
            if (line == "[Default Applications]")
                section = i;
            continue;
        }
        if (section && !sectionEnd && line.starts_with(key)) {
            const std::string rest = trimmed(std::string_view(line).substr(key.size()));
            // Only an "=" right after the key counts. A longer key such as
            // "x-scheme-handler/orvanex=…" leaves rest as "x=…" and does not match.
            if (rest.starts_with('='))
                return std::string(mimeapps); // a handler is chosen already
        }
    }
    if (!section) {
        // A new section is separated by one blank line, unless the text is empty or already ends
        // with a blank line.
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.emplace_back("[Default Applications]");
        lines.push_back(entry);
    } else {
        // After the section's last non-empty line.
        std::size_t at = sectionEnd.value_or(lines.size());
        // Steps back over blank lines, so the entry follows the section's last entry. For example,
        // with ["[Default Applications]","a=b","","[Added Associations]"], sectionEnd is 3, at
        // becomes 2, and the blank line stays before the next header.
        while (at > *section + 1 && trimmed(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    // Every line gets a newline, so a text that lacked a final newline gains one.
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

bool install(const std::filesystem::path& executable, const std::filesystem::path& dataHome,
    const std::filesystem::path& configHome)
{
    const std::filesystem::path folder = dataHome / "applications";
    const std::filesystem::path entry = folder / fileName;
    const std::string entryText = text(executable);
    std::error_code error;
    // changed must be computed before writeIfDifferent, because the write would make the entry
    // match.
    const bool changed = !std::filesystem::exists(entry, error) || readFile(entry) != entryText;
    const bool entryWritten = writeIfDifferent(entry, entryText);
    // File managers built on GIO find the applications of a media type in
    // the folder's mimeinfo.cache, not in the entries themselves.
    if (entryWritten && (changed || !std::filesystem::exists(folder / "mimeinfo.cache", error)))
        refreshMimeCache(folder);
    const std::filesystem::path list = configHome / "mimeapps.list";
    // A missing list is treated as empty, so withSchemeHandler returns just the new section.
    const std::string before = std::filesystem::exists(list, error) ? readFile(list) : std::string();
    const std::string after = withSchemeHandler(before);
    // An unchanged list is not written and counts as success.
    const bool listWritten = after == before || writeIfDifferent(list, after);
    return entryWritten && listWritten;
}

} // namespace orvane::DesktopEntry
