/*
 * Builds and reads the drag text of a form chip; parse inverts text.
 */
#include "app/settings/dictionary/FormPayload.h"

namespace orvane::settings {

std::string FormPayload::text() const
{
    return std::string(prefix) + entryID.string() + "|" + form;
}

std::optional<FormPayload> FormPayload::parse(std::string_view text)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    text.remove_prefix(prefix.size());
    // The first bar after the prefix ends the id, so the form keeps any later bars: a payload
    // ending in "|a|b" yields the form "a|b".
    const auto bar = text.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    const auto id = Uuid::parse(text.substr(0, bar));
    if (!id)
        return std::nullopt;
    return FormPayload{*id, std::string(text.substr(bar + 1))};
}

} // namespace orvane::settings
