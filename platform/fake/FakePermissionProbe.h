#pragma once

// A permission probe whose states the test sets; it lists what it was asked
// and keeps the answer of a waited request until the test gives it.

#include <functional>
#include <map>
#include <vector>

#include "platform/PermissionProbe.h"

namespace orvane {

class FakePermissionProbe final : public PermissionProbe {
public:
    std::map<SystemPermission, PermissionStatus> states;
    // What a request without waiting leads to.
    std::map<SystemPermission, PermissionStatus> afterRequest;
    std::vector<SystemPermission> requested;
    std::vector<SystemPermission> opened;
    std::function<void(bool)> pendingAnswer;
    int reads = 0;

    PermissionStatus status(SystemPermission p) override
    {
        ++reads;
        auto it = states.find(p);
        return it == states.end() ? PermissionStatus::notDetermined : it->second;
    }
    bool requestWithoutWaiting(SystemPermission p) override
    {
        requested.push_back(p);
        if (auto it = afterRequest.find(p); it != afterRequest.end())
            states[p] = it->second;
        return status(p) == PermissionStatus::granted;
    }
    void requestAndWait(SystemPermission p, std::function<void(bool)> answer) override
    {
        requested.push_back(p);
        pendingAnswer = [this, p, answer = std::move(answer)](bool granted) {
            states[p] = granted ? PermissionStatus::granted : PermissionStatus::denied;
            answer(granted);
        };
    }
    void openSettings(SystemPermission p) override { opened.push_back(p); }
};

} // namespace orvane
