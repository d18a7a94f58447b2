// The plain-text form of the user dictionary: a header comment, then one line
// per entry ("form | form => replacement"), groups under "[name]" headers.
//
// The format has no escaping. Where a stored value cannot be carried, the
// writer makes sure that the text still reads back without touching any other
// entry or group:
// - a form holding "|", "=>" or a line break is left out of its line (it would
//   read back as other forms, which could then take forms of later entries);
// - a line break inside a replacement or a group name is written as a space;
// - a line that would read as a comment (a leading "#") or as a group header
//   ("[" … "]") starts with "| ": an empty first form, which the reader drops.

#include "core/settings/UserDictionary.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane {

namespace {

constexpr std::string_view header
    = "# Orvane dictionary: \"form | form => replacement\" (replacement optional), \"[Group]\" starts a group";
constexpr std::string_view formSeparator = " | ";
constexpr std::string_view replacementSeparator = " => ";

// Length in bytes of the line break that starts at `pos` (U+000A…U+000D,
// U+0085, U+2028, U+2029), or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(pos);
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    if (c == 0xC2 && pos + 1 < text.size() && byte(pos + 1) == 0x85)
        return 2;
    if (c == 0xE2 && pos + 2 < text.size() && byte(pos + 1) == 0x80 && (byte(pos + 2) == 0xA8 || byte(pos + 2) == 0xA9))
        return 3;
    return 0;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = lineBreakAt(text, i)) {
            lines.push_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool hasLineBreak(std::string_view text)
{
    return splitLines(text).size() > 1;
}

// Every run of line breaks becomes one space.
std::string onOneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool inBreak = false;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = lineBreakAt(text, i)) {
            if (!inBreak)
                out += ' ';
            inBreak = true;
            i += n;
        } else {
            out += text[i];
            inBreak = false;
            ++i;
        }
    }
    return out;
}

bool canCarryForm(const std::string& form)
{
    return form.find('|') == std::string::npos && form.find("=>") == std::string::npos && !hasLineBreak(form);
}

// A line the reader would take for a comment or a group header.
bool readsAsNonEntry(const std::string& line)
{
    std::string trimmed = TextServices::trimmedSpaces(line);
    return trimmed.starts_with('#') || (trimmed.starts_with('[') && trimmed.ends_with(']'));
}

std::string entryLine(const DictionaryEntry& entry)
{
    std::string line;
    bool first = true;
    for (const auto& form : entry.cleanForms()) {
        if (!canCarryForm(form))
            continue;
        if (!first)
            line += formSeparator;
        line += form;
        first = false;
    }
    if (entry.isReplacement()) {
        line += replacementSeparator;
        line += onOneLine(*entry.replacement);
    }
    if (readsAsNonEntry(line))
        line.insert(0, formSeparator.substr(1)); // "| "
    return line;
}

bool isComment(std::string_view line)
{
    return line.starts_with('#');
}

bool isGroupHeader(std::string_view line)
{
    return line.size() >= 2 && line.starts_with('[') && line.ends_with(']');
}

} // namespace

std::string UserDictionary::exportText() const
{
    auto hasGroup = [this](const std::optional<Uuid>& id) {
        return id && std::any_of(groups.begin(), groups.end(), [&](const DictionaryGroup& g) { return g.id == *id; });
    };

    std::string out(header);
    for (const auto& entry : entries) {
        if (!hasGroup(entry.groupID)) {
            out += '\n';
            out += entryLine(entry);
        }
    }
    for (const auto& group : groups) {
        out += "\n\n[";
        out += onOneLine(group.name);
        out += ']';
        for (const auto& entry : entries) {
            if (entry.groupID == group.id) {
                out += '\n';
                out += entryLine(entry);
            }
        }
    }
    return out;
}

void UserDictionary::merge(std::string_view importing)
{
    auto known = knownForms();
    std::optional<Uuid> currentGroup;
    for (std::string_view rawLine : splitLines(importing)) {
        std::string line = TextServices::trimmedSpaces(rawLine);
        if (line.empty() || isComment(line))
            continue;

        if (isGroupHeader(line)) {
            std::string name = TextServices::trimmedSpaces(std::string_view(line).substr(1, line.size() - 2));
            if (name.empty()) {
                currentGroup.reset();
                continue;
            }
            std::string folded = TextServices::caseFolded(name);
            auto found = std::find_if(groups.begin(), groups.end(),
                [&](const DictionaryGroup& g) { return TextServices::caseFolded(g.name) == folded; });
            if (found == groups.end()) {
                groups.push_back(DictionaryGroup{Uuid::random(), std::move(name)});
                currentGroup = groups.back().id;
            } else {
                currentGroup = found->id;
            }
            continue;
        }

        std::string_view text = line;
        std::optional<std::string> replacement;
        if (std::size_t arrow = text.find("=>"); arrow != std::string_view::npos) {
            replacement = TextServices::trimmedSpaces(text.substr(arrow + 2));
            text = text.substr(0, arrow);
        }
        std::vector<std::string> forms;
        std::size_t start = 0;
        while (true) {
            std::size_t bar = text.find('|', start);
            forms.push_back(
                TextServices::trimmedSpaces(text.substr(start, bar == std::string_view::npos ? bar : bar - start)));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
        add(forms, replacement, currentGroup, known);
    }
}

UserDictionary UserDictionary::importText(std::string_view text)
{
    UserDictionary dictionary;
    dictionary.merge(text);
    return dictionary;
}

} // namespace orvane
