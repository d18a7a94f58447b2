// Every text the user sees is Russian and speaks of this desktop. These checks
// read the QML and C++ sources of the application, the kit and the libraries
// under them and list each English text that could reach the screen:
// - QML: a string on a line that sets a shown property (text, title,
//   placeholderText, Accessible.name, …) without a Cyrillic letter but with a
//   Latin word;
// - C++: a string without a Cyrillic letter that reads as an English sentence
//   or label ("Search settings…", "Windows App"), unless it is a log line, the
//   English key of a Russian text in a translation table, or such a key used
//   elsewhere.
// Names that are the same in Russian text (products, services, programs) are
// allowed by the whole string. A second check lists shown texts that name
// another system's vendor, programs, settings panes or modifier-key signs.
// Tests, developer tools and snapshot demo data are not read.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/support/TempFolder.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

struct Finding {
    std::string file; // relative to the root
    int line = 0;
    std::string text;

    friend bool operator==(const Finding&, const Finding&) = default;
};

std::ostream& operator<<(std::ostream& out, const Finding& f)
{
    return out << f.file << ":" << f.line << ": \"" << f.text << "\"";
}

// Whole strings that read the same in Russian text: names of programs,
// services and models.
const std::set<std::string, std::less<>>& names()
{
    static const std::set<std::string, std::less<>> table{
        "Orvane",
        "Telegram Desktop",
        "Telegram Web",
        "Parakeet v3",
        "Whisper small",
        "Whisper large-v3 turbo",
        "LM Studio",
        "GNOME Connections",
        "GNOME Terminal",
        "GNOME Console",
        "KDE Connect",
        "Visual Studio Code",
        "Google Chrome",
        "Microsoft Edge",
        "Sublime Text",
        "Foot Server",
    };
    return table;
}

bool hasCyrillic(std::string_view text)
{
    // Ѐ…ӿ: the two-byte sequences starting with 0xD0 to 0xD3.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD0 && byte <= 0xD3;
    });
}

bool hasLatinWord(std::string_view text)
{
    static const std::regex word("[A-Za-z]{2,}");
    return std::regex_search(text.begin(), text.end(), word);
}

// An English sentence or label: a capital letter, a word, a space and another
// word ("Send Reports", "Search settings…"), or any text ending in "…".
bool readsAsEnglish(std::string_view text)
{
    static const std::regex sentence("^[A-Z][a-z]+ [A-Za-z]+.*");
    static const std::regex ellipsis(".*[A-Za-z]{2,}.*…$");
    const std::string s(text);
    return std::regex_match(s, sentence) || std::regex_match(s, ellipsis);
}

struct Literal {
    std::string text;
    int line = 0;
    std::string before; // the code since the statement began
    std::string after;  // the code up to the next literal or the statement's end
    char opener = 0;    // what ended the statement before: ';', '{' or '}'
};

// The string literals of a C++ source, adjacent ones joined, comments and
// preprocessor includes skipped.
std::vector<Literal> cppLiterals(const std::string& source)
{
    std::vector<Literal> out;
    std::string statement; // the current statement's code outside literals
    std::string code;      // the code since the last literal
    char opener = 0;
    int line = 1;
    bool joinNext = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            code += ' ';
            statement += ' ';
            continue;
        }
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i) - 1;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            line += static_cast<int>(std::count(source.begin() + static_cast<long>(i),
                source.begin() + static_cast<long>(std::min(end, source.size())), '\n'));
            i = end == std::string::npos ? source.size() : end + 1;
            continue;
        }
        if (source.compare(i, 8, "#include") == 0) {
            i = source.find('\n', i) - 1;
            continue;
        }
        if (c == '\'') { // a character literal: '"' must not open a string
            std::size_t j = i + 1;
            while (j < source.size() && source[j] != '\'') {
                if (source[j] == '\\')
                    ++j;
                ++j;
            }
            i = j;
            code += "' '";
            statement += "' '";
            continue;
        }
        if (c == '"') {
            std::string text;
            std::size_t j = i + 1;
            while (j < source.size() && source[j] != '"' && source[j] != '\n') {
                if (source[j] == '\\' && j + 1 < source.size()) {
                    text += source[j];
                    ++j;
                }
                text += source[j];
                ++j;
            }
            i = j;
            if (joinNext && !out.empty()) {
                out.back().text += text;
            } else {
                if (!out.empty() && out.back().after.empty())
                    out.back().after = code;
                out.push_back({text, line, statement, {}, opener});
                code.clear();
            }
            joinNext = true;
            continue;
        }
        if (c != ' ' && c != '\t')
            joinNext = false;
        if (c == ';' || c == '{' || c == '}') {
            if (!out.empty() && out.back().after.empty())
                out.back().after = code + c;
            code.clear();
            statement.clear();
            opener = c;
            continue;
        }
        code += c;
        statement += c;
    }
    if (!out.empty() && out.back().after.empty())
        out.back().after = code;
    return out;
}

bool isLogLine(const std::string& before)
{
    static const std::regex log("\\b([A-Za-z]*Log|log[A-Za-z]*|warn[A-Za-z]*|error|qWarning|qDebug|qInfo|qCritical|"
                                "fprintf|printf|perror)\\s*(::|\\()");
    return std::regex_search(before, log);
}

bool blankBut(std::string_view code, std::string_view allowed)
{
    return std::all_of(code.begin(), code.end(), [&](char c) { return c == ' ' || c == '\t' || allowed.find(c) != allowed.npos; });
}

// The English keys of the translation tables: a pair of an English and a
// Russian string alone in braces ({"Send Reports", "Отправлять"}).
void collectKeys(const std::vector<Literal>& literals, std::set<std::string, std::less<>>& keys)
{
    for (std::size_t i = 0; i + 1 < literals.size(); ++i) {
        const Literal& key = literals[i];
        const Literal& text = literals[i + 1];
        const bool pair = key.opener == '{' && blankBut(key.before, "") && blankBut(key.after, ",")
            && key.after.find(',') != std::string::npos && text.after.find('}') != std::string::npos
            && blankBut(text.after.substr(0, text.after.find('}')), "");
        if (pair && !hasCyrillic(key.text) && hasCyrillic(text.text))
            keys.insert(key.text);
    }
}

bool skipped(const fs::path& relative)
{
    for (const auto& part : relative)
        if (part == "tests" || part == "tools" || part == "snapshots" || part == "bench")
            return true;
    return false;
}

std::string slurp(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A string of the sources that may reach the screen.
struct Shown {
    Finding where;
    bool qml = false;
    bool key = false; // the English key of a Russian text
};

std::vector<Shown> qmlTexts(const std::string& relative, const std::string& source)
{
    static const std::regex shown("^\\s*(text|title|subtitle|footer|header|hint|label|message|description|tooltip|"
                                  "placeholderText|[a-z]+Text|[a-z]+Title|Accessible\\.name|Accessible\\.description|"
                                  "ToolTip\\.text)\\s*:(.*)$");
    static const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    std::vector<Shown> out;
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch property;
        if (!std::regex_match(line, property, shown))
            continue;
        const std::string value = property[2];
        for (auto it = std::sregex_iterator(value.begin(), value.end(), literal); it != std::sregex_iterator(); ++it)
            out.push_back({{relative, number, (*it)[1]}, true, false});
    }
    return out;
}

std::vector<Shown> shownTexts(const fs::path& root)
{
    struct Source {
        std::string relative;
        std::string text;
        bool qml;
    };
    std::vector<Source> sources;
    for (const char* top : {"app", "kit", "core", "platform", "engines"}) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path relative = fs::relative(entry.path(), root);
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || skipped(relative))
                continue;
            if (extension == ".qml" || extension == ".cpp" || extension == ".h")
                sources.push_back({relative.generic_string(), slurp(entry.path()), extension == ".qml"});
        }
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.relative < b.relative; });

    std::set<std::string, std::less<>> keys;
    std::vector<std::pair<const Source*, std::vector<Literal>>> parsed;
    for (const Source& source : sources)
        if (!source.qml) {
            parsed.emplace_back(&source, cppLiterals(source.text));
            collectKeys(parsed.back().second, keys);
        }

    std::vector<Shown> out;
    for (const Source& source : sources)
        if (source.qml)
            for (Shown& s : qmlTexts(source.relative, source.text))
                out.push_back(std::move(s));
    for (const auto& [source, literals] : parsed)
        for (const Literal& l : literals)
            if (!isLogLine(l.before))
                out.push_back({{source->relative, l.line, l.text}, false, keys.contains(l.text)});
    return out;
}

// QML: any Latin word in a text without Cyrillic (markup aside); C++: a text
// that reads as English and is no translation key.
std::vector<Finding> englishTexts(const fs::path& root)
{
    std::vector<Finding> out;
    for (const Shown& s : shownTexts(root)) {
        const std::string& text = s.where.text;
        if (hasCyrillic(text) || names().contains(text) || s.key)
            continue;
        if (s.qml ? hasLatinWord(text) && text.find('<') == std::string::npos : readsAsEnglish(text))
            out.push_back(s.where);
    }
    return out;
}

// Words and signs of another system's desktop in a shown text: its vendor and
// programs (the tools that send it links among them), its control centre, its
// settings and their privacy pane, its modifier-key signs.
std::vector<Finding> otherPlatformTexts(const fs::path& root)
{
    static const std::regex foreign(
        "\\bApple\\b|\\bMac\\b|macOS|iTerm|\\bFinder\\b|Spotlight|Пункт(а|е|ом)? управления|"
        "Быстры(е|х|ми) команд|Raycast|Stream Deck|Системн(ые|ых|ыми) настройк|Конфиденциальност|"
        "⌘|⌥|⌃|⇧|🌐");
    std::vector<Finding> out;
    for (const Shown& s : shownTexts(root)) {
        const std::string& text = s.where.text;
        const bool shown = s.qml || hasCyrillic(text) || readsAsEnglish(text);
        if (shown && std::regex_search(text, foreign))
            out.push_back(s.where);
    }
    return out;
}

TEST(ShownTexts, NoneInEnglishInTheSources)
{
    for (const Finding& f : englishTexts(ORVANE_SOURCE_DIR))
        ADD_FAILURE() << "an English text the user may see: " << f;
}

TEST(ShownTexts, NoneSpeaksOfAnotherSystemInTheSources)
{
    for (const Finding& f : otherPlatformTexts(ORVANE_SOURCE_DIR))
        ADD_FAILURE() << "a text that speaks of another system: " << f;
}

// One source file in a tree of its own, and the texts a check finds in it.
struct Case {
    const char* label;
    const char* file;
    const char* source;
    std::vector<std::string> caught;
};

std::vector<std::string> caughtIn(const Case& c, std::vector<Finding> (*check)(const fs::path&))
{
    TempFolder folder;
    const fs::path file = folder.path() / c.file;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << c.source;
    std::vector<std::string> caught;
    for (const Finding& f : check(folder.path())) {
        EXPECT_EQ(f.file, c.file);
        caught.push_back(f.text);
    }
    return caught;
}

// The checks on small trees written here: what they catch and what they let pass.
TEST(ShownTexts, EnglishIsCaughtAndKeysNamesAndLogLinesPass)
{
    const Case cases[] = {
        {"a QML label", "app/a/qml/Page.qml", "Item {\n    Button {\n        text: \"Back\"\n    }\n}\n", {"Back"}},
        {"a QML name in a choice", "kit/qml/Bar.qml",
            "Button {\n    Accessible.name: open ? \"Закрыть\" : \"Show more\"\n}\n", {"Show more"}},
        {"a QML placeholder", "app/qml/Field.qml", "TextField {\n    placeholderText: \"Search settings…\"\n}\n",
            {"Search settings…"}},
        {"a QML Russian text with a name in it", "app/qml/Row.qml", "Row {\n    text: \"Whisper на этом компьютере\"\n}\n",
            {}},
        {"a QML program name", "app/qml/About.qml", "Label {\n    text: \"Orvane\"\n}\n", {}},
        {"a QML property that is not shown", "app/qml/Tone.qml", "Item {\n    tone: \"Light Blue\"\n}\n", {}},
        {"a C++ label", "app/x/Model.cpp", "QString f()\n{\n    return QStringLiteral(\"Search settings…\");\n}\n",
            {"Search settings…"}},
        {"a catalog row is no translation table", "core/x/Catalog.cpp",
            "const Info rows[] = {\n    {\"apple.foundation\", \"Apple Intelligence\", \"Модель системы\"},\n};\n",
            {"Apple Intelligence"}},
        {"a C++ name of the other platform", "core/x/Rules.cpp",
            "const Row rows[] = {\n    {\"com.microsoft.rdc\", \"Windows App\"},\n};\n", {"Windows App"}},
        {"a translation table and its keys", "core/x/Strings.cpp",
            "const Map m{\n    {\"Send Reports\", \"Отправлять\"},\n    {\"Not Now\",\n        \"Не сейчас\"},\n};\n"
            "std::string a() { return localized(\"Send Reports\"); }\n"
            "constexpr auto key = \"Not \" \"Now\";\n"
            "std::string b() { return localized(\"Check for Updates…\"); }\n",
            {"Check for Updates…"}},
        {"log lines", "engines/x/Work.cpp",
            "void f()\n{\n    CoreLog::error(std::string(\"Background work failed: \") + what);\n"
            "    Log::info(\"Model\",\n        \"Loaded the model in time\");\n}\n",
            {}},
        {"comments and includes", "platform/x/Thing.cpp",
            "#include \"platform/x/Some Thing.h\"\n// \"Shown nowhere\" in a comment\n/* \"Nor here at all\" */\nint x;\n",
            {}},
        {"a quote in a character literal", "app/x/Quote.cpp", "char q = '\"'; auto s = \"Opens the door\";\n",
            {"Opens the door"}},
        {"identifiers and keys", "app/x/Ids.cpp", "auto a = QStringLiteral(\"accent\"); auto b = \"modifierKey\";\n", {}},
        {"tests and tools", "app/tests/x/SomeTests.cpp", "auto s = \"Nothing here yet.\";\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caughtIn(c, englishTexts), c.caught) << c.label;
}

TEST(ShownTexts, AnotherSystemsWordsAndSignsAreCaught)
{
    const Case cases[] = {
        {"a modifier sign", "core/x/Texts.cpp", "std::string f() { return \"Правый ⌥\"; }\n", {"Правый ⌥"}},
        {"a vendor in Russian text", "engines/x/Model.cpp",
            "auto e = OrvaneError::engineUnavailable(\"Apple Intelligence недоступна\");\n",
            {"Apple Intelligence недоступна"}},
        {"a vendor in an English label", "app/x/Menu.cpp", "return \"Apple Intelligence\";\n", {"Apple Intelligence"}},
        {"a control centre in QML", "app/qml/Page.qml",
            "Row {\n    subtitle: \"Для плееров из Пункта управления.\"\n}\n", {"Для плееров из Пункта управления."}},
        {"another system's link senders", "app/qml/Links.qml",
            "Row {\n    subtitle: \"Быстрые команды, Raycast и Stream Deck смогут начинать запись.\"\n}\n",
            {"Быстрые команды, Raycast и Stream Deck смогут начинать запись."}},
        {"a sender among search words", "app/x/Search.cpp",
            "auto words = QStringList{\"ярлык\", \"Быстрые команды\"};\n", {"Быстрые команды"}},
        {"another system's settings and their panes", "app/x/Start.cpp",
            "void f() { showError(\"Разреши в Системных настройках → Конфиденциальность → Микрофон.\", false); }\n"
            "auto g = \"Открой Системные настройки\";\n",
            {"Разреши в Системных настройках → Конфиденциальность → Микрофон.", "Открой Системные настройки"}},
        {"this desktop's own settings", "app/x/Audio.cpp",
            "auto s = \"«Системный по умолчанию» — тот, что выбран в настройках системы.\";\n", {}},
        {"stored ids and log lines", "platform/x/Ids.cpp",
            "auto id = \"com.apple.Terminal\";\nvoid f() { Log::info(\"Mac model unknown\"); }\n", {}},
        {"this system's words", "app/x/Hotkey.cpp", "return QStringLiteral(\"Super+Space переключает раскладку.\");\n",
            {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caughtIn(c, otherPlatformTexts), c.caught) << c.label;
}

} // namespace
} // namespace orvane::test
