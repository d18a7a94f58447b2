#pragma once

// A two-way binding to one mode of the settings document, found by id at
// every use. Reading gives the first mode with the id, or the built-in clean
// mode when none has it; writing replaces that mode whole through the
// settings store (one change each), and writes nothing when it is gone.

#include <functional>

#include "core/common/Uuid.h"
#include "core/settings/Mode.h"
#include "core/settings/SettingsStore.h"

namespace orvane::modes {

class ModeBinding {
public:
    ModeBinding(SettingsStore& store, Uuid modeID);

    const Uuid& modeID() const { return modeID_; }
    bool exists() const;
    Mode read() const;
    void write(const Mode& mode) const;
    // Reads the mode, changes it and writes it back: one change.
    void edit(const std::function<void(Mode&)>& change) const;

private:
    SettingsStore& store_;
    Uuid modeID_;
};

} // namespace orvane::modes
