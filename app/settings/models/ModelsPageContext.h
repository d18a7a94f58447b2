#pragma once

// What the models page's view-models work on; everything outlives them.

#include <functional>

namespace orvane {

class KeychainStore;
class LLMFactory;
class ModelListCache;
class ModelManager;
class SettingsStore;

namespace ui {
class SettingsUIState;
}

namespace settings {

class KeyChecks;

struct ModelsPageContext {
    SettingsStore& settings;
    ModelManager& models;
    ModelListCache& lists;
    KeychainStore& keys;
    ui::SettingsUIState& ui;
    KeyChecks& checks;
    const LLMFactory& llm;
    // Monotonic seconds on the clock of the model manager's preparation times.
    std::function<double()> now;
};

} // namespace settings
} // namespace orvane
