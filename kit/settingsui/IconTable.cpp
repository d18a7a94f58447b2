/*
 * Keeps the symbol table as a constexpr array of name and icon pairs and answers lookups by a
 * linear scan. all() exposes the array itself as a span, in declaration order. icon() returns the
 * first entry whose name equals the symbol exactly. Every entry fills exactly one of themeName and
 * bundled, which is what iconOf in SymbolImageProvider relies on when it picks between a bundled
 * picture and a theme icon.
 */
#include "kit/settingsui/IconTable.h"

#include <utility>

namespace orvane::kit {

namespace {

// Several symbols share one icon: "tray", "tray.full" and "folder" all give folder-symbolic, and
// "chevron.right" and "arrow.right" both give go-next-symbolic. Only the hand, capsule and
// waveform symbols point at bundled SVG resources; all the others name theme icons. The array's
// length comes from its initialiser, so adding a row needs no other change.
constexpr std::pair<std::string_view, SymbolIcon> table[] = {
    // Sections of the settings window and steps of the onboarding.
    {"gearshape.fill", {"emblem-system-symbolic", {}}},
    {"gearshape", {"emblem-system-symbolic", {}}},
    {"cpu.fill", {"computer-symbolic", {}}},
    {"cpu", {"computer-symbolic", {}}},
    {"slider.horizontal.3", {"preferences-system-symbolic", {}}},
    {"book.fill", {"accessories-dictionary-symbolic", {}}},
    {"book", {"accessories-dictionary-symbolic", {}}},
    {"clock.fill", {"document-open-recent-symbolic", {}}},
    {"clock", {"document-open-recent-symbolic", {}}},
    {"mic.fill", {"audio-input-microphone-symbolic", {}}},
    {"mic", {"audio-input-microphone-symbolic", {}}},
    {"mic.badge.xmark", {"microphone-disabled-symbolic", {}}},
    {"info", {"help-about-symbolic", {}}},
    {"info.circle.fill", {"dialog-information-symbolic", {}}},
    {"hand.wave.fill", {{}, ":/symbols/hand.wave.svg"}},
    {"hand.raised", {{}, ":/symbols/hand.wave.svg"}},
    {"hand.point.down.fill", {"go-down-symbolic", {}}},
    {"lock.shield.fill", {"security-high-symbolic", {}}},
    {"capsule.fill", {{}, ":/symbols/capsule.svg"}},
    {"keyboard.fill", {"input-keyboard-symbolic", {}}},
    {"key.fill", {"dialog-password-symbolic", {}}},
    // Controls.
    {"chevron.down", {"pan-down-symbolic", {}}},
    {"chevron.up", {"pan-up-symbolic", {}}},
    {"chevron.left", {"go-previous-symbolic", {}}},
    {"chevron.right", {"go-next-symbolic", {}}},
    {"xmark", {"window-close-symbolic", {}}},
    {"plus", {"list-add-symbolic", {}}},
    {"trash", {"user-trash-symbolic", {}}},
    {"checkmark", {"object-select-symbolic", {}}},
    {"checkmark.circle", {"emblem-ok-symbolic", {}}},
    {"checkmark.circle.fill", {"emblem-ok-symbolic", {}}},
    {"magnifyingglass", {"edit-find-symbolic", {}}},
    {"pencil", {"document-edit-symbolic", {}}},
    {"folder", {"folder-symbolic", {}}},
    {"doc.on.doc", {"edit-copy-symbolic", {}}},
    {"doc.on.clipboard", {"edit-paste-symbolic", {}}},
    {"arrow.clockwise", {"view-refresh-symbolic", {}}},
    {"arrow.right", {"go-next-symbolic", {}}},
    {"arrow.uturn.backward", {"edit-undo-symbolic", {}}},
    {"arrow.down.circle", {"folder-download-symbolic", {}}},
    {"ellipsis", {"view-more-horizontal-symbolic", {}}},
    {"ellipsis.circle", {"view-more-horizontal-symbolic", {}}},
    {"line.3.horizontal", {"open-menu-symbolic", {}}},
    {"exclamationmark.triangle", {"dialog-warning-symbolic", {}}},
    {"exclamationmark.triangle.fill", {"dialog-warning-symbolic", {}}},
    {"power", {"system-shutdown-symbolic", {}}},
    {"globe", {"web-browser-symbolic", {}}},
    {"app.fill", {"application-x-executable-symbolic", {}}},
    {"cloud.fill", {"weather-overcast-symbolic", {}}},
    {"sparkles", {"starred-symbolic", {}}},
    {"character.bubble", {"accessories-character-map-symbolic", {}}},
    {"text.word.spacing", {"format-justify-fill-symbolic", {}}},
    {"cursorarrow", {"input-mouse-symbolic", {}}},
    {"tray", {"folder-symbolic", {}}},
    {"tray.full", {"folder-symbolic", {}}},
    // Recording and playback.
    {"waveform", {{}, ":/symbols/waveform.svg"}},
    {"waveform.badge.plus", {{}, ":/symbols/waveform.svg"}},
    {"waveform.circle.fill", {{}, ":/symbols/waveform.svg"}},
    {"play.fill", {"media-playback-start-symbolic", {}}},
    {"pause.fill", {"media-playback-pause-symbolic", {}}},
    {"stop.circle", {"media-playback-stop-symbolic", {}}},
};

} // namespace

// The span views the static array directly, so its entries stay valid for the whole run.
std::span<const std::pair<std::string_view, SymbolIcon>> IconTable::all()
{
    return table;
}

// The comparison is exact and case-sensitive. "Gearshape" finds nothing and yields nullopt, which
// the image provider turns into the fallback icon. If a name appeared twice, the later row would
// never be reached.
std::optional<SymbolIcon> IconTable::icon(std::string_view symbol)
{
    for (const auto& [name, icon] : table)
        if (name == symbol)
            return icon;
    return std::nullopt;
}

} // namespace orvane::kit
