// The desktop entry and the scheme handler registration for the user.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/shell/DesktopEntry.h"
#include "core/engine/AudioFileTypes.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

// Streams the file's whole buffer into a string; a file that cannot be opened yields an empty
// string, so the comparisons that use it then fail instead of stopping the test.
std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopEntryTest, ExecQuotesThePathAndHandlesTheScheme)
{
    // The path holds a space, a percent sign and a double quote, so the command must be quoted:
    // "%" is doubled, the quote gets two backslashes in front, and the whole path is wrapped in
    // double quotes before the "%u" field code.
    const std::string text = DesktopEntry::text("/opt/my apps/100%/or\"vane");
    EXPECT_NE(text.find("Exec=\"/opt/my apps/100%%/or\\\\\"vane\" %u\n"), std::string::npos) << text;
    // The leading newline pins the match to the start of a line, and the scheme handler must be
    // the first type listed.
    EXPECT_NE(text.find("\nMimeType=x-scheme-handler/orvane;"), std::string::npos);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(DesktopEntry::text("/usr/bin/orvane").find("Exec=/usr/bin/orvane %u\n"), std::string::npos)
        << "a plain path stays unquoted for launchers that split at spaces";
}

// The entry's MimeType list, one type an element.
std::set<std::string> declaredTypes(const std::string& entry)
{
    std::set<std::string> types;
    // Searching with the newline in front means only a key at the start of a line counts, not
    // "MimeType=" inside another value.
    const auto at = entry.find("\nMimeType=");
    if (at == std::string::npos)
        return types;
    // 10 is the length of "\nMimeType=". When the line is the entry's last and has no newline,
    // find returns npos, the length wraps to a huge value and substr simply takes the rest of the
    // text.
    std::istringstream line(entry.substr(at + 10, entry.find('\n', at + 1) - at - 10));
    // A trailing ";" adds no empty element, because getline fails at the end of the stream rather
    // than returning an empty piece.
    for (std::string type; std::getline(line, type, ';');)
        types.insert(type);
    return types;
}

TEST(DesktopEntryTest, EveryMediaTypeOfTheFilesTheApplicationReadsIsDeclared)
{
    // The shared MIME database's globs: "weight:type:*.extension".
    std::ifstream globs("/usr/share/mime/globs2");
    ASSERT_TRUE(globs) << "the shared MIME database (shared-mime-info) is not installed";
    const std::set<std::string> declared = declaredTypes(DesktopEntry::text("/usr/bin/orvane"));
    EXPECT_TRUE(declared.contains("x-scheme-handler/orvane"));
    std::set<std::string> extensions(AudioFileTypes::extensions().begin(), AudioFileTypes::extensions().end());
    std::set<std::string> typed;
    for (std::string line; std::getline(globs, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        // Skips lines without two colons and globs that are not a plain "*." pattern, such as
        // comment lines or globs on whole file names.
        if (first == std::string::npos || second == std::string::npos || line.compare(second + 1, 2, "*.") != 0)
            continue;
        const std::string extension = line.substr(second + 3);
        // Extensions are compared exactly as written, so the database's case must match the list
        // from AudioFileTypes.
        if (!extensions.contains(extension))
            continue;
        // Records which of the application's extensions the database knows, so the check below can
        // tell that the loop really compared something.
        typed.insert(extension);
        const std::string type = line.substr(first + 1, second - first - 1);
        EXPECT_TRUE(declared.contains(type)) << type << " (*." << extension << ")";
    }
    EXPECT_TRUE(typed.contains("m4a") && typed.contains("mkv")) << "the database names the usual types";

    // The entry a package installs declares the same.
    const std::string installed = read(ORVANE_DESKTOP_TEMPLATE);
    // The template file a package installs must declare exactly the same set of types as the
    // generated entry, neither more nor less.
    EXPECT_EQ(declaredTypes(installed), declared);
}

TEST(DesktopEntryTest, SchemeHandlerIsAddedOnceAndOtherChoicesAreKept)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases{
        {"empty file", "", "[Default Applications]\nx-scheme-handler/orvane=orvane.desktop\n"},
        {"other sections", "[Added Associations]\ntext/plain=gedit.desktop;\n",
            "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
            "x-scheme-handler/orvane=orvane.desktop\n"},
        {"existing section", "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\na=b\n",
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/orvane=orvane.desktop\n\n"
            "[Added Associations]\na=b\n"},
        {"already ours", "[Default Applications]\nx-scheme-handler/orvane=orvane.desktop\n",
            "[Default Applications]\nx-scheme-handler/orvane=orvane.desktop\n"},
        {"the user chose another", "[Default Applications]\nx-scheme-handler/orvane = other.desktop\n",
            "[Default Applications]\nx-scheme-handler/orvane = other.desktop\n"},
        {"a longer key is another key", "[Default Applications]\nx-scheme-handler/orvanex=x.desktop\n",
            "[Default Applications]\nx-scheme-handler/orvanex=x.desktop\nx-scheme-handler/orvane=orvane.desktop\n"},
    };
    // Each case also runs a second time on its own output: adding the handler must be idempotent.
    // Existing lines, the user's own choice (even written with spaces around "="), and keys that
    // merely start with ours must all be kept. A missing section is appended after a blank line,
    // and an existing section gains the line at its end, before the blank line that opens the next
    // section.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = DesktopEntry::withSchemeHandler(c.before);
        EXPECT_EQ(once, c.after);
        EXPECT_EQ(DesktopEntry::withSchemeHandler(once), once);
    }
}

TEST(DesktopEntryTest, InstallWritesTheEntryAndTheHandlerForTheUser)
{
    test::TempFolder folder;
    const auto data = folder.path() / "data";
    const auto config = folder.path() / "config";
    // The data folder gets applications/orvane.desktop and its mimeinfo.cache, and the config
    // folder gets mimeapps.list.
    ASSERT_TRUE(DesktopEntry::install("/usr/bin/orvane", data, config));
    EXPECT_EQ(read(data / "applications" / "orvane.desktop"), DesktopEntry::text("/usr/bin/orvane"));
    EXPECT_EQ(read(config / "mimeapps.list"), "[Default Applications]\nx-scheme-handler/orvane=orvane.desktop\n");
    // The folder's media-type cache, which file managers read, names the entry.
    const std::string cache = read(data / "applications" / "mimeinfo.cache");
    EXPECT_NE(cache.find("audio/mp4=orvane.desktop;"), std::string::npos) << cache;
    EXPECT_NE(cache.find("video/x-matroska=orvane.desktop;"), std::string::npos) << cache;
    // A second install must not add the handler line again.
    ASSERT_TRUE(DesktopEntry::install("/usr/bin/orvane", data, config));
    EXPECT_EQ(read(config / "mimeapps.list"), "[Default Applications]\nx-scheme-handler/orvane=orvane.desktop\n");
}

} // namespace
} // namespace orvane
