#pragma once

// What the modes page asks of the rest of the application besides the
// settings and the window state: the engine catalog rows and readiness the
// model manager knows, the language-model providers' readiness and the
// running applications. The host fills it from the root model; tests give
// their own answers. An empty function answers "unknown" or "none".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "app/settings/helpers/RunningApps.h"
#include "core/services/EngineInfo.h"
#include "core/settings/Hotkey.h"
#include "engines/services/LLMReadiness.h"

namespace orvane::modes {

using settings::RunningApp;

struct ModesServices {
    // The catalog row of an engine id, or nullptr.
    std::function<const EngineInfo*(const std::string& engineID)> engineInfo;
    // Ready, ready with a note or preparing.
    std::function<bool(const std::string& engineID)> engineReady;
    std::function<LLMReadiness(std::string_view providerID)> llmReadiness;
    // The running regular applications, sorted by name.
    std::function<std::vector<RunningApp>()> runningApps;
    // The icon of an installed application as an image address; empty when
    // it has none.
    std::function<QString(const std::string& bundleID)> iconSource;
    // Calls the handler after every change of the engines' readiness; gives
    // back what stops the calls.
    std::function<std::function<void()>(std::function<void()>)> watchEngines;

    // The view-models of controls other pages own, made for a card (owned by
    // `parent`); a card without them shows none. The language-model menu of a
    // card, and how it is told the card's current choice:
    using PickHandler = std::function<void(const std::string& providerID, const std::string& model)>;
    std::function<QObject*(const QString& menuID, PickHandler onPick, QObject* parent)> makeModelMenu;
    std::function<void(QObject* menu, const std::string& providerID, const std::string& model)> showModelChoice;
    // The model picker of a cloud speech engine: it shows what `selection`
    // reads and reports a pick to `onPick`; `showModelPick` tells it that the
    // card's choice changed.
    using ModelPick = std::function<void(const std::string& model)>;
    std::function<QObject*(const EngineInfo& engine, std::function<std::string()> selection, ModelPick onPick,
        QObject* parent)>
        makeModelPicker;
    std::function<void(QObject* picker)> showModelPick;
    // The API-key field of a provider.
    std::function<QObject*(const QString& providerID, const QString& keyURL, QObject* parent)> makeKeyField;
    // The hotkey field of a slot ("main" or "mode-<id>"), with its hint: it
    // reads the slot's shortcut through `spec` and reports a new one (none:
    // cleared) to `onChange`.
    struct HotkeySlot {
        QString id;
        bool allowNone = false;
        QString placeholder;
        QString hint;
        std::function<std::optional<HotkeySpec>()> spec;
        std::function<void(const std::optional<HotkeySpec>&)> onChange;
    };
    std::function<QObject*(HotkeySlot slot, QObject* parent)> makeHotkeyField;

    const EngineInfo* info(const std::string& engineID) const { return engineInfo ? engineInfo(engineID) : nullptr; }
    // The engine's name, or its id when the catalog does not know it.
    std::string engineName(const std::string& engineID) const
    {
        const EngineInfo* row = info(engineID);
        return row ? row->name : engineID;
    }
    bool ready(const std::string& engineID) const { return engineReady && engineReady(engineID); }
    LLMReadiness readiness(std::string_view providerID) const
    {
        return llmReadiness ? llmReadiness(providerID) : LLMReadiness{};
    }
    std::vector<RunningApp> apps() const { return runningApps ? runningApps() : std::vector<RunningApp>{}; }
};

} // namespace orvane::modes
