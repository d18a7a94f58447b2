#pragma once

// Around the users' API keys and the services' model lists: the access data of
// an engine or provider, whether a speech engine's key also serves a language
// model, checking a key against its service, and fetching a model list.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/services/ModelList.h"
#include "core/common/OrvaneError.h"

namespace orvane::ServiceAccess {

// The access data of an engine id, else of a provider id; absent for an id
// that needs no key or is in neither catalog.
std::optional<APIAccess> access(std::string_view id);

// True when some language-model provider keeps its key under the same account
// as this speech engine.
bool sharesKeyWithAI(std::string_view engineID);

// Checks `key` with one GET of the service's validation URL (10 s). Never
// throws: absent means the service accepted the key, otherwise the error. A
// service without a validation URL takes no key and is reported valid without
// a request; a validation URL that does not parse is OrvaneError::badResponse("url").
std::optional<OrvaneError> validate(
    const APIAccess& access, std::string_view key, const HTTPSession& session, std::stop_token stop = {});

// One GET of the list (10 s), with the key headers when both `access` and `key`
// are given; the ids found under the source's array and id keys, filtered and
// sorted by the source. Throws OrvaneError: badResponse("url") for a URL that
// does not parse, the HTTP layer's errors, badResponse for a reply that is not
// a JSON object. A reply without the expected array gives an empty list.
std::vector<std::string> fetchModels(const ModelListSpec& source, const std::optional<APIAccess>& access,
    const std::optional<std::string>& key, const HTTPSession& session, std::stop_token stop = {});

} // namespace orvane::ServiceAccess
