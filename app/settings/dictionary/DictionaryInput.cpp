/*
 * Shapes and checks what the user types on the dictionary page, using plain substring searches for
 * separators and forbidden sequences.
 */
#include "app/settings/dictionary/DictionaryInput.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::settings::DictionaryInput {

namespace {

bool holdsLineBreak(std::string_view text)
{
    // Line feed, carriage return, vertical tab, form feed, next line, line and paragraph separators.
    static constexpr std::array<std::string_view, 7> breaks{"\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"};
    // Any one of the breaks anywhere in the text is enough.
    return std::any_of(breaks.begin(), breaks.end(), [&](std::string_view b) { return text.find(b) != text.npos; });
}

} // namespace

DraftSplit splitDraft(std::string_view text)
{
    DraftSplit split;
    std::size_t start = 0;
    // Each separator closes the piece that started after the previous one. "a, b;c" gives
    // committed "a" and " b" with rest "c"; "a," gives committed "a" with an empty rest.
    for (std::size_t at = text.find_first_of(",;"); at != text.npos; at = text.find_first_of(",;", start)) {
        split.committed.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    split.rest = std::string(text.substr(start));
    return split;
}

std::string trimmedSpacesAndTabs(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Empty text, or text of only spaces and tabs, gives an empty string.
    if (first == text.npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> formProblem(std::string_view form)
{
    if (holdsLineBreak(form))
        return "Форма не может содержать перенос строки";
    if (form.find('|') != form.npos)
        return "Форма не может содержать «|»: в файле словаря так разделяются формы";
    if (form.find("=>") != form.npos)
        return "Форма не может содержать «=>»: в файле словаря так начинается замена";
    return std::nullopt;
}

std::optional<std::string> formsProblem(const std::vector<std::string>& forms)
{
    // Forms are checked in order, and the first refused one is named in front of its reason.
    for (const auto& form : forms)
        if (auto problem = formProblem(form))
            return "«" + form + "» не добавлено. " + *problem;
    return std::nullopt;
}

std::optional<std::string> groupNameProblem(std::string_view name)
{
    if (holdsLineBreak(name))
        return "Название группы не может содержать перенос строки";
    return std::nullopt;
}

double draftWidth(double measured)
{
    // 30.2 gives 31 + 12 = 43. 0 gives 12, which is raised to 18. 300 gives 312, which is cut to
    // 260.
    return std::clamp(std::ceil(measured) + 12, 18.0, 260.0);
}

} // namespace orvane::settings::DictionaryInput
