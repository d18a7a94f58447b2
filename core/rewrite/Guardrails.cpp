/*
 * Cleans a model's answer and judges whether it may replace the transcript. cleanOutput trims the
 * answer, deletes every transcript tag, trims again, then strips a surrounding code fence and
 * finally outer quotes. check first refuses a truncated answer, then cleans the answer, refuses an
 * empty result, and searches the lower-cased first 40 characters for each assistant opener. An
 * opener that also appears in the lower-cased transcript is allowed, so a user who dictates "here
 * is the corrected" is not refused. The Verdict holds either the cleaned text or exactly one
 * Rejection.
 */
#include "core/rewrite/Guardrails.h"

#include <array>
#include <utility>

#include "core/rewrite/RewritePrompts.h"
#include "core/common/TextServices.h"

namespace orvane::Guardrails {

namespace {

// How much of the answer's beginning is searched for an assistant's opener.
constexpr std::size_t headCharacters = 40;

constexpr std::string_view fence = "```";

void removeAll(std::string& text, std::string_view what)
{
    // An empty pattern would be found at every position without shrinking the text, so the loop
    // below would never end.
    if (what.empty())
        return;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

std::string withoutFence(std::string text)
{
    // At least seven graphemes guarantees at least one byte between the two fences, so "``````" is
    // returned as it is.
    if (!text.starts_with(fence) || !text.ends_with(fence) || TextServices::graphemeCount(text) < 7)
        return text;
    std::string inner = text.substr(fence.size(), text.size() - 2 * fence.size());
    // Only a first line with no space is dropped. For example, "```python\nprint(1)\n```" keeps
    // "print(1)", but a first line "hello world" is kept. Without a line feed, the whole inner
    // text stays.
    if (const auto lineFeed = inner.find('\n'); lineFeed != std::string::npos) {
        // A first line without a space is the fence's language label (or empty).
        if (inner.find(' ') >= lineFeed)
            inner.erase(0, lineFeed + 1);
    }
    // The trim removes the line feed that usually stands before the closing fence.
    return TextServices::trimmed(inner);
}

std::string withoutOuterQuotes(std::string text)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> pairs{{
        {"\"", "\""},
        {"«", "»"},
        {"“", "”"},
    }};
    // Each pair is tried on the result of the previous one, so "\"«x»\"" loses the straight quotes
    // and then the guillemets, giving x.
    for (const auto& [open, close] : pairs) {
        // At least three graphemes requires something between the marks, so "\"\"" stays as it is.
        if (!text.starts_with(open) || !text.ends_with(close) || TextServices::graphemeCount(text) < 3)
            continue;
        std::string_view inner(text);
        inner.remove_prefix(open.size());
        inner.remove_suffix(close.size());
        // If a mark of the same kind appears inside, as in "\"a\" and \"b\"", the outer marks may
        // not pair with each other, so the text is kept.
        if (inner.find(open) == std::string_view::npos && inner.find(close) == std::string_view::npos)
            text = std::string(inner);
    }
    return text;
}

} // namespace

std::string_view caseName(Rejection rejection)
{
    return orvane::caseName(rejection);
}

std::optional<std::string> Verdict::text() const
{
    if (const auto* accepted = std::get_if<std::string>(&value_))
        return *accepted;
    return std::nullopt;
}

std::optional<Rejection> Verdict::rejection() const
{
    if (const auto* rejected = std::get_if<Rejection>(&value_))
        return *rejected;
    return std::nullopt;
}

const std::vector<std::string>& assistantOpeners()
{
    static const std::vector<std::string> openers{
        "вот исправленный",
        "вот отредактированный",
        "вот переписанный",
        "вот обработанный",
        "вот перевод",
        "исправленный текст:",
        "отредактированный текст:",
        "как языковая модель",
        "here is the corrected",
        "here is the edited",
        "here is the rewritten",
        "here is the translation:",
        "here's the corrected",
        "here's the edited",
        "here's the rewritten",
        "here's the translation:",
        "corrected text:",
        "edited text:",
        "as an ai",
    };
    return openers;
}

std::string cleanOutput(std::string_view answer)
{
    std::string text = TextServices::trimmed(answer);
    removeAll(text, PromptBuilder::openTag);
    removeAll(text, PromptBuilder::closeTag);
    text = TextServices::trimmed(text);
    text = withoutFence(std::move(text));
    return withoutOuterQuotes(std::move(text));
}

Verdict check(std::string_view original, std::string_view rewritten, bool truncated)
{
    if (truncated)
        return Verdict::reject(Rejection::truncated);
    std::string cleaned = cleanOutput(rewritten);
    if (cleaned.empty())
        return Verdict::reject(Rejection::empty);
    // The prefix is counted in user-perceived characters. Both sides are lower-cased so the match
    // ignores case.
    const std::string head = TextServices::lowercased(TextServices::graphemePrefix(cleaned, headCharacters));
    const std::string said = TextServices::lowercased(original);
    for (const std::string& opener : assistantOpeners()) {
        // The transcript check lets a user dictate an opener on purpose without the answer being
        // refused.
        if (head.find(opener) != std::string::npos && said.find(opener) == std::string::npos)
            return Verdict::reject(Rejection::answeredInsteadOfEditing);
    }
    return Verdict::accept(std::move(cleaned));
}

} // namespace orvane::Guardrails
