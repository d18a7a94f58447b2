#pragma once

// Which speech engine runs for one recording and in which order engines are
// tried: the wanted one, a ready substitute while it is still being prepared,
// or the fallback when it cannot run. A stand-in that cannot run either (the
// system recogniser without a model for the chosen language) is never put in
// its place nor tried after it. Pure: it asks the three questions it is
// given; whether an engine is usable, about the wanted one and the stand-in,
// the other two only about the wanted one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::EngineSelection {

// Why another engine than the wanted one runs first.
struct Substitution {
    enum class Kind {
        notReady,  // the wanted engine cannot run now
        preparing, // the wanted engine is still being prepared
    };
    Kind kind = Kind::notReady;
    std::string wanted;
    std::string used;

    static Substitution notReady(std::string wanted, std::string used)
    {
        return {Kind::notReady, std::move(wanted), std::move(used)};
    }
    static Substitution preparing(std::string wanted, std::string used)
    {
        return {Kind::preparing, std::move(wanted), std::move(used)};
    }

    friend bool operator==(const Substitution&, const Substitution&) = default;
};

struct Choice {
    std::string primary;            // the engine to run first
    std::vector<std::string> order; // begins with primary; one or two ids
    std::optional<Substitution> substitution;

    friend bool operator==(const Choice&, const Choice&) = default;
};

Choice choose(const std::string& wanted, const std::optional<std::string>& fallback,
    const std::function<bool(const std::string&)>& isUsable, const std::function<bool(const std::string&)>& isPreparing,
    const std::function<std::optional<std::string>(const std::string&)>& readyAlternative);

} // namespace orvane::EngineSelection
