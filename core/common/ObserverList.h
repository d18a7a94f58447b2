#pragma once

// Callbacks registered by observers and called on every change they watch.
// An observer may add or remove observers while being called: each call goes
// to the observers registered when it began.

#include <functional>
#include <map>

namespace orvane {

template <typename... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;
    using Id = int;

    Id add(Observer observer)
    {
        const Id id = next_++;
        observers_.emplace(id, std::move(observer));
        return id;
    }
    void remove(Id id) { observers_.erase(id); }
    void notify(const Args&... args) const
    {
        const auto observers = observers_;
        for (const auto& [id, observer] : observers)
            observer(args...);
    }

private:
    std::map<Id, Observer> observers_;
    Id next_ = 1;
};

} // namespace orvane
