#pragma once

// Where the application under test's requests to any address off this
// machine end: a proxy on the loopback that every HTTP(S) client honouring
// the standard proxy variables is sent to (loopback addresses bypass it). It
// records the target of each request that reaches it and refuses it, so a
// test sees that the application tried to go out, and nothing leaves.

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::e2e {

class OutsideNetworkTrap {
public:
    OutsideNetworkTrap();
    ~OutsideNetworkTrap();
    OutsideNetworkTrap(const OutsideNetworkTrap&) = delete;
    OutsideNetworkTrap& operator=(const OutsideNetworkTrap&) = delete;

    // The variables that send a process's requests here.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // The targets of the requests that reached the trap ("api.example.com:443"
    // for a tunnel, the whole URL for a plain request), in order.
    std::vector<std::string> attempts() const;

private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<std::string> attempts_;
    std::thread thread_;
};

} // namespace orvane::e2e
