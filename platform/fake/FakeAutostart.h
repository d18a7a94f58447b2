#pragma once

// A login item in memory: its status can be set, registration can be made to
// fail, and every call is counted.

#include "core/common/OrvaneError.h"
#include "platform/Autostart.h"

namespace orvane {

class FakeAutostart final : public Autostart {
public:
    Status current = Status::notRegistered;
    // What a successful registration leads to (approval may still be needed).
    Status afterRegister = Status::enabled;
    bool refuse = false;
    // Whether the desktop has settings of the programs started at login.
    bool hasSettings = true;
    int registers = 0;
    int unregisters = 0;
    int settingsOpened = 0;

    Status status() const override { return current; }
    void registerItem() override
    {
        ++registers;
        if (refuse)
            throw OrvaneError::permissionDenied("login item");
        current = afterRegister;
    }
    void unregisterItem() override
    {
        ++unregisters;
        if (refuse)
            throw OrvaneError::permissionDenied("login item");
        current = Status::notRegistered;
    }
    bool openSystemSettings() override
    {
        settingsOpened += hasSettings ? 1 : 0;
        return hasSettings;
    }
};

} // namespace orvane
