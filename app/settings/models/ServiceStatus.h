#pragma once

// How a speech engine or a language-model provider stands, as the models page
// shows it: a text with a symbol and a colour chosen by kind, not by text.

#include <string>
#include <string_view>

namespace orvane::settings {

// green, orange, or the secondary text colour
enum class Tone { ok, warn, off };

std::string_view toneName(Tone tone); // "ok", "warn", "off"

struct ServiceStatus {
    Tone tone = Tone::off;
    std::string text;

    static ServiceStatus ok(std::string text) { return {Tone::ok, std::move(text)}; }
    static ServiceStatus warn(std::string text) { return {Tone::warn, std::move(text)}; }
    static ServiceStatus off(std::string text) { return {Tone::off, std::move(text)}; }

    // "checkmark.circle.fill", "exclamationmark.triangle" or "circle.dashed".
    std::string_view symbol() const;

    friend bool operator==(const ServiceStatus&, const ServiceStatus&) = default;
};

} // namespace orvane::settings
