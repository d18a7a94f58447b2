#pragma once

// What correction learning does with the user dictionary: applies the
// corrections the user accepted and tells which forms it already knows.

#include <string>
#include <unordered_set>
#include <vector>

#include "core/settings/UserDictionary.h"
#include "core/text/LearnedWord.h"

namespace orvane {

// For each word in order: adds the written word as a term, and when the word
// asks for it, the heard form with the written word as its replacement.
// Forms the dictionary already has are not added again.
void learn(UserDictionary& dictionary, const std::vector<LearnedWord>& words);

// Every clean form and every replacement of the dictionary, lower-cased.
std::unordered_set<std::string> knownForms(const UserDictionary& dictionary);

} // namespace orvane
