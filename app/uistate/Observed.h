#pragma once

// One observable field of a UI state object. Assigning a value equal to the
// stored one keeps the stored one and says nothing (an equal value may still
// differ: a pointer that aliases without owning); a different value is stored
// between a willChange and a didChange notice to the owner's observers.

#include <functional>
#include <map>
#include <utility>

namespace orvane::ui {

enum class Change { willChange, didChange };

// The observers of one state object, told which field changes.
template <typename Field>
class StateObservers {
public:
    using Observer = std::function<void(Field, Change)>;
    using Id = int;

    Id add(Observer observer)
    {
        const Id id = next_++;
        observers_.emplace(id, std::move(observer));
        return id;
    }
    void remove(Id id) { observers_.erase(id); }
    void notify(Field field, Change change) const
    {
        const auto observers = observers_;
        for (const auto& [id, observer] : observers)
            observer(field, change);
    }

private:
    std::map<Id, Observer> observers_;
    Id next_ = 1;
};

template <typename Field, typename T>
class Observed {
public:
    Observed(const StateObservers<Field>& observers, Field field, T initial)
        : observers_(observers)
        , field_(field)
        , value_(std::move(initial))
    {
    }
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& operator()() const { return value_; }
    const T& get() const { return value_; }

    void set(T value)
    {
        if (value == value_)
            return;
        observers_.notify(field_, Change::willChange);
        value_ = std::move(value);
        observers_.notify(field_, Change::didChange);
    }

private:
    const StateObservers<Field>& observers_;
    Field field_;
    T value_;
};

} // namespace orvane::ui
