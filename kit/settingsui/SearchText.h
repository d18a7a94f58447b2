#pragma once

// How the settings search compares texts: containment that ignores letter
// case and diacritics ("обновл" finds "ОБНОВЛЕНИЯ", "e" finds "é"), and the
// query as the search field's text with spaces and tabs trimmed from both ends
// (line breaks kept).

#include <QString>

namespace orvane::kit::SearchText {

bool contains(const QString& text, const QString& query);
QString effectiveQuery(const QString& typed);

} // namespace orvane::kit::SearchText
