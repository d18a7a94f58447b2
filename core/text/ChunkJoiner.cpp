/*
 * Joins dictated text chunks into one string, smoothing the seams between them. join trims each
 * piece, drops empty ones and folds the rest left to right through glue. glue strips trailing
 * ellipses from the text so far. When that text ends in a period and the next chunk opens with a
 * continuation word, it turns the period into a comma and lowercases the chunk. Otherwise, after a
 * non-terminal ending, it lowercases a capitalised chunk whose first word is a function word or a
 * caller-supplied common word. joinCandidates lists the lowercased, capitalised Cyrillic words
 * that open pieces after the first.
 */
#include "core/text/ChunkJoiner.h"

#include "core/common/TextServices.h"
#include "core/text/Characters.h"

namespace orvane::ChunkJoiner {

namespace {

// A function-local static, so both word sets are built from this one list on first use.
const std::vector<std::string>& continuationList()
{
    static const std::vector<std::string> words{
        "и",
        "а",
        "но",
        "или",
        "что",
        "чтобы",
        "потому",
        "поэтому",
        "если",
        "когда",
        "как",
        "который",
        "которая",
        "которое",
        "которые",
        "которого",
        "которую",
        "где",
        "куда",
        "хотя",
        "либо",
        "то",
        "так",
        "также",
        "даже",
        "and",
        "but",
        "or",
        "that",
        "which",
        "because",
        "so",
        "if",
        "when",
    };
    return words;
}

// The leading run of letters of text.
std::string_view leadingLetters(std::string_view text)
{
    std::size_t length = 0;
    // Walks whole characters, so a multi-byte letter stays intact and the run stops at the first
    // space, digit or punctuation.
    for (std::string_view c : Characters::split(text)) {
        if (!Characters::isLetter(c))
            break;
        length += c.size();
    }
    return text.substr(0, length);
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lowercasingFirstCharacter(std::string_view text)
{
    auto characters = Characters::split(text);
    if (characters.empty())
        return std::string(text);
    std::string_view first = characters.front();
    // Only the first character is lowercased; the rest keeps its case.
    return TextServices::lowercased(first) + std::string(text.substr(first.size()));
}

} // namespace

const std::unordered_set<std::string>& continuationWords()
{
    static const std::unordered_set<std::string> words(continuationList().begin(), continuationList().end());
    return words;
}

const std::unordered_set<std::string>& functionWords()
{
    static const std::unordered_set<std::string> words = [] {
        // functionWords holds every continuation word, plus the prepositions, particles and
        // pronouns below.
        std::unordered_set<std::string> set(continuationList().begin(), continuationList().end());
        set.insert({
            "в",
            "на",
            "с",
            "по",
            "к",
            "у",
            "о",
            "об",
            "от",
            "до",
            "из",
            "за",
            "для",
            "без",
            "при",
            "про",
            "через",
            "не",
            "ни",
            "же",
            "ли",
            "бы",
            "уже",
            "ещё",
            "еще",
            "это",
            "этот",
            "эта",
            "эти",
            "он",
            "она",
            "оно",
            "они",
            "мы",
            "вы",
            "я",
            "его",
            "её",
            "ее",
            "их",
            "мне",
            "нам",
            "вам",
            "будто",
            "просто",
            "очень",
            "можно",
            "нужно",
        });
        return set;
    }();
    return words;
}

std::string join(const std::vector<std::string>& pieces, const std::set<std::string>& commonWords)
{
    std::string result;
    for (const std::string& piece : pieces) {
        std::string trimmed = TextServices::trimmed(piece);
        if (trimmed.empty())
            continue;
        // The first non-empty piece starts the result as it is; each later piece is glued onto it.
        result = result.empty() ? std::move(trimmed) : glue(result, trimmed, commonWords);
    }
    return result;
}

std::vector<std::string> joinCandidates(const std::vector<std::string>& pieces)
{
    std::vector<std::string> words;
    // Starts at 1 because the first piece follows no seam.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::string trimmed = TextServices::trimmed(pieces[i]);
        std::string_view word = leadingLetters(trimmed);
        auto characters = Characters::split(word);
        // A word qualifies only with at least two letters, a capital first letter and every code
        // point in the Cyrillic block. For example 'Привет,' yields 'привет', while 'Я' (one
        // letter) and 'ПРИВЕТ' (rest not lowercase) are skipped.
        if (characters.size() < 2 || !Characters::isUppercase(characters.front()) || !Characters::isCyrillicBlock(word))
            continue;
        bool restLower = true;
        for (std::size_t k = 1; k < characters.size() && restLower; ++k)
            restLower = Characters::isLowercase(characters[k]);
        if (restLower)
            words.push_back(TextServices::lowercased(word));
    }
    return words;
}

std::string glue(std::string_view joined, std::string_view next, const std::set<std::string>& commonWords)
{
    // For example, 'Которая ушла' gives firstWord 'которая'.
    const std::string firstWord = TextServices::lowercased(leadingLetters(next));
    const auto nextCharacters = Characters::split(next);
    // An empty next counts as not capital.
    const bool nextNotCapital = nextCharacters.empty() || !Characters::isUppercase(nextCharacters.front());

    std::string_view a = joined;
    while (true) {
        // Strips repeated ellipses of either form: 'да…...' loses both and leaves 'да', while
        // 'Итак....' loses '...' and keeps its final period.
        if (endsWith(a, "…"))
            a.remove_suffix(std::string_view("…").size());
        else if (endsWith(a, "..."))
            a.remove_suffix(3);
        else
            break;
    }
    std::string head = TextServices::trimmedSpaces(a);
    // If the text so far was only ellipses and spaces, next replaces it entirely.
    if (head.empty())
        return std::string(next);

    std::string tail(next);
    const char last = head.back();
    const bool terminal = last == '.' || last == '!' || last == '?';
    // Only a period becomes a comma: for example, 'Я пришёл.' + 'Потому что' gives 'Я пришёл,
    // потому что'. A '!' or '?' ending keeps its case change off in both branches.
    if (last == '.' && continuationWords().contains(firstWord)) {
        head.back() = ',';
        tail = lowercasingFirstCharacter(next);
    } else if (!terminal && !nextNotCapital
        && (functionWords().contains(firstWord) || commonWords.contains(firstWord))) {
        tail = lowercasingFirstCharacter(next);
    }
    // Within join, exactly one space separates the parts, since head lost its trailing spaces and
    // next was already trimmed.
    return head + " " + tail;
}

} // namespace orvane::ChunkJoiner
