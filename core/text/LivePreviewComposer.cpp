#include "core/text/LivePreviewComposer.h"

namespace orvane::LivePreviewComposer {

Composition compose(
    const std::optional<LiveProgress>& accurate, const std::vector<TimedText>& preview, double previewOffset)
{
    const bool hasAccurate = accurate && !accurate->text.empty();
    std::vector<std::string_view> volatileTexts;
    volatileTexts.reserve(preview.size());
    for (const TimedText& piece : preview) {
        // A piece whose middle lies exactly at the covered end is not covered yet.
        const double middle = previewOffset + (piece.start + piece.end) / 2;
        if (!hasAccurate || middle >= accurate->coveredSeconds)
            volatileTexts.push_back(piece.text);
    }
    return Composition{hasAccurate ? accurate->text : std::string(), joinNonEmpty(volatileTexts)};
}

} // namespace orvane::LivePreviewComposer
