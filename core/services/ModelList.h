#pragma once

#include <string>
#include <vector>

namespace orvane {

// Where and how a service's list of models is fetched, and which of its
// models are offered.
struct ModelListSpec {
    // Absolute URL of the list.
    std::string url;
    // The top-level member holding the array of model objects, and the member
    // of each object that holds its identifier.
    std::string arrayKey;
    std::string idKey;
    // Lower-case words: when not empty, a model is kept only if its identifier
    // (lower-cased) contains one; a model whose identifier contains one of
    // `exclude` is dropped.
    std::vector<std::string> include;
    std::vector<std::string> exclude;

    // The ids kept by the two word lists, letter case unchanged, sorted by code
    // point; duplicates kept.
    std::vector<std::string> filter(const std::vector<std::string>& ids) const;

    friend bool operator==(const ModelListSpec&, const ModelListSpec&) = default;
};

} // namespace orvane
