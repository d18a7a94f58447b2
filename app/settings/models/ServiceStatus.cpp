/*
 * Maps each tone to its name and to its symbol name; an out-of-range tone value falls back to the
 * off forms.
 */
#include "app/settings/models/ServiceStatus.h"

namespace orvane::settings {

std::string_view toneName(Tone tone)
{
    switch (tone) {
    case Tone::ok: return "ok";
    case Tone::warn: return "warn";
    case Tone::off: return "off";
    }
    return "off";
}

std::string_view ServiceStatus::symbol() const
{
    switch (tone) {
    case Tone::ok: return "checkmark.circle.fill";
    case Tone::warn: return "exclamationmark.triangle";
    case Tone::off: return "circle.dashed";
    }
    return "circle.dashed";
}

} // namespace orvane::settings
