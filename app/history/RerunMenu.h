#pragma once

// The content of a record's re-run menu: a section of the voice modes (the
// record's own checked) and a submenu of the engines that can recognise its
// audio again.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/Mode.h"

namespace orvane::history {

struct RerunMenu {
    struct ModeItem {
        Uuid modeID;
        std::string title;
        bool checked = false;
        bool enabled = false;
        friend bool operator==(const ModeItem&, const ModeItem&) = default;
    };
    struct EngineItem {
        std::string engineID;
        std::string title;
        friend bool operator==(const EngineItem&, const EngineItem&) = default;
    };

    std::vector<ModeItem> modes;
    std::vector<EngineItem> engines;
    // The submenu "Другой моделью" as a whole.
    bool enginesEnabled = false;

    // `hasAudio`: whether the record's audio file exists now.
    static RerunMenu of(const HistoryRecord& record, bool hasAudio, std::span<const Mode> voiceModes,
        std::span<const std::string> usableEngines, const std::function<std::string(const std::string&)>& engineTitle);

    friend bool operator==(const RerunMenu&, const RerunMenu&) = default;
};

} // namespace orvane::history
