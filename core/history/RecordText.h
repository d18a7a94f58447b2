#pragma once

// The quick reading of a history record's stored JSON text, for loading a
// large history fast. It takes only the form the store itself writes (the
// record's own keys, each once, no "\u" escapes) and builds the record without
// an intermediate JSON document. Anything else (another layout, a key it does
// not know, damage) gives nothing, and the caller reads the text with
// HistoryRecord::fromJson, which decides. What it does read, it reads exactly
// as HistoryRecord::fromJson would.

#include <optional>
#include <string_view>

#include "core/history/HistoryRecord.h"

namespace orvane::RecordText {

std::optional<HistoryRecord> read(std::string_view text);

} // namespace orvane::RecordText
