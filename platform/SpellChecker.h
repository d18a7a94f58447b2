#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The system's spelling dictionaries. Implementations are safe to call from
// any thread.
class SpellChecker {
public:
    virtual ~SpellChecker() = default;

    // Language codes with an installed dictionary ("ru", "en"), read anew on every call.
    virtual std::vector<std::string> availableLanguages() = 0;
    // True when no word of `text` is misspelled in `language`; false also when
    // there is no dictionary for it.
    virtual bool isSpelledCorrectly(std::string_view text, std::string_view language) = 0;
};

} // namespace orvane
