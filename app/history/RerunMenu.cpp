/*
 * Builds a record's re-run menu from the current voice modes and the usable engines.
 */
#include "app/history/RerunMenu.h"

namespace orvane::history {

RerunMenu RerunMenu::of(const HistoryRecord& record, bool hasAudio, std::span<const Mode> voiceModes,
    std::span<const std::string> usableEngines, const std::function<std::string(const std::string&)>& engineTitle)
{
    RerunMenu menu;
    // Re-running a mode needs either the audio or the stored raw text to work on.
    const bool canRerunMode = hasAudio || !record.rawText.empty();
    for (const Mode& mode : voiceModes) {
        // Matches by id when the record stored one, and otherwise by mode name.
        const bool checked = record.modeID ? *record.modeID == mode.id : record.modeName == mode.name;
        menu.modes.push_back({mode.id, mode.name, checked, canRerunMode});
    }
    menu.enginesEnabled = hasAudio;
    for (const std::string& id : usableEngines)
        menu.engines.push_back({id, engineTitle ? engineTitle(id) : id});
    return menu;
}

} // namespace orvane::history
