#pragma once

// The QML module OrvanePillPreviews: `import OrvanePillPreviews` gives
// PillStylePreview { pillStyle: "plain" | "pencil" } and
// OverlayAnchorPreview { anchor: "caret" | "mouse" | "bottomCenter" }.
// A program that loads QML using them calls this once before loading, so that
// the module's type registration is linked in and has run.

namespace orvane::settings {

void usePillPreviewTypes();

} // namespace orvane::settings
