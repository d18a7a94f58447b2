/*
 * Reads a service's key once through its provider and throws noAPIKey rather than return nothing.
 */
#include "core/services/KeyProvider.h"

#include "core/common/OrvaneError.h"

namespace orvane {

std::string requireKey(const KeyProvider& key, std::string_view service)
{
    // An empty std::function is tested first, because calling it would throw
    // std::bad_function_call instead of noAPIKey.
    std::optional<std::string> value = key ? key() : std::nullopt;
    if (!value || value->empty())
        throw OrvaneError::noAPIKey(std::string(service));
    return std::move(*value);
}

} // namespace orvane
