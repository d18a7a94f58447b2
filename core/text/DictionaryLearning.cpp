/*
 * Writes accepted corrections into a user dictionary and gathers its lower-cased forms, the known
 * set that correction learning checks new words against.
 */
#include "core/text/DictionaryLearning.h"

#include "core/common/TextServices.h"

namespace orvane {

void learn(UserDictionary& dictionary, const std::vector<LearnedWord>& words)
{
    for (const LearnedWord& word : words) {
        dictionary.add({word.written}, std::nullopt, std::nullopt);
        // Only words flagged addsReplacement also map their heard form to the written one.
        if (word.addsReplacement)
            dictionary.add({word.heard}, word.written, std::nullopt);
    }
}

std::unordered_set<std::string> knownForms(const UserDictionary& dictionary)
{
    std::unordered_set<std::string> known;
    for (const DictionaryEntry& entry : dictionary.entries) {
        for (const std::string& form : entry.cleanForms())
            known.insert(TextServices::lowercased(form));
        if (entry.replacement)
            known.insert(TextServices::lowercased(*entry.replacement));
    }
    return known;
}

} // namespace orvane
