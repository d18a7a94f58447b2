/*
 * Derives view decisions from an OverlayModel and plain numbers: the timer text, whether the pill
 * is a card, the live preview's tail split into confirmed and tentative parts, the shake and bar
 * metrics, and the pinned layout. Text is counted and cut by user-perceived characters from an ICU
 * break iterator. When that iterator is unavailable, it is cut by code points instead.
 */
#include "app/overlay/logic/OverlayViewRules.h"

#include "core/common/CharacterBreaks.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace orvane::overlay::OverlayViewRules {

std::string timeString(double seconds)
{
    // NaN, infinity and negative values all show as 0:00. Example: 3725.9 truncates to 3725 and
    // prints "62:05".
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    auto n = static_cast<long long>(std::trunc(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", n / 60, n % 60);
    return text;
}

bool hasBody(const OverlayModel& model)
{
    switch (model.phase()) {
    case OverlayModel::Phase::notice:
    case OverlayModel::Phase::error: return true;
    case OverlayModel::Phase::recording:
        // While recording, the pill becomes a card as soon as any preview text, warning or message
        // exists.
        return !model.livePreview().empty() || model.silenceWarning() || model.focusWarning().has_value()
            || !model.message().empty();
    default: return false;
    }
}

bool textAbove(const OverlayModel& model)
{
    return hasBody(model) && model.phase() == OverlayModel::Phase::recording && model.textAbove();
}

double shownElapsed(const OverlayModel& model)
{
    return model.isPaused() ? model.elapsedAtPause() : model.elapsed();
}

namespace {

// The text split into user-perceived characters.
std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    // ICU works in UTF-16, so the indices below count UTF-16 units, not bytes.
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int(text.size())));
    icu::BreakIterator* breaks = characterBreakIterator();
    // Without a break iterator the text is split per code point, which separates combining marks
    // from their base.
    if (!breaks) {
        for (int32_t i = 0; i < unicode.length();) {
            int32_t next = unicode.moveIndex32(i, 1);
            std::string piece;
            unicode.tempSubStringBetween(i, next).toUTF8String(piece);
            out.push_back(std::move(piece));
            i = next;
        }
        return out;
    }
    breaks->setText(unicode);
    int32_t start = breaks->first();
    // Each pair of adjacent boundaries becomes one piece, and DONE ends the loop after the last
    // boundary.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        std::string piece;
        unicode.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

bool isBlank(const std::string& character)
{
    if (character == "\t")
        return true;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(character);
    // Besides tab, any single code point in the space-separator category counts as blank; newlines
    // do not.
    return u.length() > 0 && u.countChar32() == 1 && u_charType(u.char32At(0)) == U_SPACE_SEPARATOR;
}

std::string joined(const std::vector<std::string>& chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += chars[i];
    return out;
}

const std::string ellipsis = "\u2026";

} // namespace

PreviewParts tail(std::string_view confirmed, std::string_view tentative, int limit)
{
    std::string all;
    if (!confirmed.empty())
        all = confirmed;
    if (!tentative.empty()) {
        if (!all.empty())
            all += ' ';
        all += tentative;
    }
    auto chars = characters(all);
    std::size_t cap = static_cast<std::size_t>(std::max(limit, 0));
    // Text that fits is returned unchanged, without an ellipsis.
    if (chars.size() <= cap)
        return {std::string(confirmed), std::string(tentative)};

    std::vector<std::string> window(chars.end() - static_cast<std::ptrdiff_t>(cap), chars.end());
    // Drops everything up to the first space so the shown tail starts at a word; a window with no
    // space is kept as cut.
    auto space = std::find(window.begin(), window.end(), std::string(" "));
    if (space != window.end())
        window.erase(window.begin(), space + 1);

    // Example: "hello big world" plus "now" at limit 10 joins to 19 characters. The last 10, "
    // world now", lose the leading space and leave "world now". The last 3 are tentative, and the
    // rest, "world ", trims to "world", giving {"…world", "now"}.
    if (!tentative.empty()) {
        std::size_t tentativeCount = characters(tentative).size();
        if (tentativeCount < window.size()) {
            std::size_t from = 0;
            std::size_t to = window.size() - tentativeCount;
            while (from < to && isBlank(window[from]))
                ++from;
            while (to > from && isBlank(window[to - 1]))
                --to;
            return {ellipsis + joined(window, from, to), std::string(tentative)};
        }
        // When the tentative words fill the whole window, all of it is shown as tentative after a
        // bare ellipsis.
        return {ellipsis, joined(window, 0, window.size())};
    }
    return {ellipsis + joined(window, 0, window.size()), {}};
}

PreviewParts livePreviewParts(std::string_view confirmed, std::string_view tentative, int lines)
{
    // Example: 2 lines allow 82 characters.
    return tail(confirmed, tentative, std::max(lines, 0) * charactersPerLine);
}

double shakeOffset(double amount)
{
    // An amount of 0.125 gives 6 × sin(π/2) = 6, the widest swing, while amounts of 0, 0.5 and 1
    // give 0.
    return 6 * std::sin(amount * std::numbers::pi * 4);
}

double levelBarHeight(float level)
{
    double value = static_cast<double>(level);
    if (std::isnan(value))
        return 3;
    // Example: a level of 0.5 gives 9, while 0.1 gives 1.8 and is raised to 3.
    return std::max(value * 18, 3.0);
}

double pillCornerRadius(double height, bool isCard)
{
    double r = height * 0.5;
    // Example: a 60-high card gets 22 rather than 30, while a non-card keeps the full capsule
    // radius.
    return isCard ? std::min(r, 22.0) : r;
}

Size pinnedSizeThatFits(
    std::optional<double> proposedWidth, std::optional<double> proposedHeight, std::optional<Size> childIdeal)
{
    // A missing or infinite side in the proposal falls back to the child's ideal size, and to a
    // zero size when there is none.
    if (proposedWidth && proposedHeight && std::isfinite(*proposedWidth) && std::isfinite(*proposedHeight))
        return {*proposedWidth, *proposedHeight};
    return childIdeal.value_or(Size{});
}

std::optional<Rect> pinnedPlacement(const Rect& bounds, std::optional<Size> childIdeal, bool bottom)
{
    if (!childIdeal)
        return std::nullopt;
    // With bottom, the child's lower edge lines up with bounds.maxY(). The child keeps its ideal
    // width even when bounds is narrower.
    double y = bottom ? bounds.maxY() - childIdeal->height : bounds.minY();
    return Rect{bounds.minX(), y, childIdeal->width, childIdeal->height};
}

} // namespace orvane::overlay::OverlayViewRules
