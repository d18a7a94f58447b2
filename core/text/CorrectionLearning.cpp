/*
 * Derives learnable spellings from how a user edited inserted text. located splits both texts into
 * words with UTF-16 ranges and diffs them by longest common subsequence into replaced blocks. From
 * each block it keeps at most one correction that passes the length, dictionary and similarity
 * tests in correction. When the replaced words exceed 30% of the inserted words, nothing is
 * returned. insertionOffset and editedInsertion find the inserted span by its last occurrence and
 * recover its edited form from the unchanged text around it.
 */
#include "core/text/CorrectionLearning.h"

#include <algorithm>
#include <numeric>

#include "core/common/TextServices.h"
#include "core/text/Characters.h"

namespace orvane::CorrectionLearning {

namespace {

struct Block {
    std::vector<Word> before;
    std::vector<Word> after;
};

std::int64_t utf16Units(std::string_view character)
{
    if (character.size() == 1)
        return 1;
    return static_cast<std::int64_t>(TextServices::utf16Length(character));
}

bool isWordCharacter(std::string_view c)
{
    return Characters::isLetter(c) || Characters::isNumber(c) || c == "-" || c == "'" || c == "’";
}

bool isSentenceMark(std::string_view c)
{
    return c == "." || c == "!" || c == "?" || c == "…";
}

// The longest-common-subsequence diff of two word lists, answered as the
// blocks where old words were replaced by new ones; pure insertions and
// deletions are left out.
std::vector<Block> replacedBlocks(const std::vector<Word>& before, const std::vector<Word>& after)
{
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    // Equal texts get equal numbers, so the table compares integers.
    std::unordered_map<std::string_view, std::size_t> numbers;
    auto numbered = [&](const std::vector<Word>& words) {
        std::vector<std::size_t> out;
        out.reserve(words.size());
        for (const Word& word : words)
            out.push_back(numbers.try_emplace(word.text, numbers.size()).first->second);
        return out;
    };
    const std::vector<std::size_t> oldIDs = numbered(before);
    const std::vector<std::size_t> newIDs = numbered(after);

    const std::size_t width = m + 1;
    std::vector<std::int32_t> table((n + 1) * width, 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::int32_t& { return table[i * width + j]; };
    // The table is filled from the ends: at(i, j) is the common-subsequence length of before[i..]
    // and after[j..], and row n and column m stay at zero.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = oldIDs[i] == newIDs[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }

    std::vector<Block> blocks;
    Block current;
    auto close = [&] {
        if (!current.before.empty() && !current.after.empty())
            blocks.push_back(std::move(current));
        current = Block{};
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && oldIDs[i] == newIDs[j]) {
            close();
            ++i;
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) > at(i, j + 1))) {
            // Without a match, an old word is taken only when skipping it keeps strictly more in
            // common; ties take the new word first. Example: for before "a b c" and after "a x c",
            // a matches, then x goes to after and b to before, and c matches and closes the block
            // b → x.
            current.before.push_back(before[i++]);
        } else {
            current.after.push_back(after[j++]);
        }
    }
    close();
    return blocks;
}

std::string latin(std::string_view text)
{
    const auto& map = cyrillicToLatin();
    std::string out;
    out.reserve(text.size());
    for (std::string_view c : Characters::split(text)) {
        // Cyrillic letters take two UTF-8 bytes, so only two-byte characters are looked up; every
        // other character is copied as it is.
        auto found = c.size() == 2 ? map.find(std::string(c)) : map.end();
        out += found != map.end() ? std::string_view(found->second) : c;
    }
    return out;
}

bool isLatin(std::string_view text)
{
    return std::any_of(
        text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string withoutSpaces(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

bool beginsWithUppercaseLetter(std::string_view text)
{
    auto characters = Characters::split(text);
    return !characters.empty() && Characters::isLetter(characters.front())
        && Characters::isUppercase(characters.front());
}

std::optional<Located> correction(const Block& block, const std::unordered_set<std::string>& known)
{
    // Only one new word replacing one or two old words is considered; the old words are joined
    // with single spaces into the heard form.
    if (block.after.size() != 1 || block.before.empty() || block.before.size() > 2)
        return std::nullopt;
    std::string heard = block.before.front().text;
    for (std::size_t k = 1; k < block.before.size(); ++k)
        heard += " " + block.before[k].text;
    const Word& newWord = block.after.front();
    const std::string& written = newWord.text;

    const std::string writtenLower = TextServices::lowercased(written);
    // Written words of one or two characters, and forms the dictionary already holds, are never
    // learned.
    if (Characters::count(written) <= 2 || known.contains(writtenLower))
        return std::nullopt;

    const std::string heardLower = TextServices::lowercased(heard);
    bool addsReplacement = false;
    if (heardLower == writtenLower) {
        // A change of case alone is learned only when the new word starts with a capital letter
        // and does not start a sentence; such a change never adds a replacement.
        if (!beginsWithUppercaseLetter(written) || newWord.startsSentence)
            return std::nullopt;
    } else {
        // Spaces are removed and both sides transliterated, so a split word or a Cyrillic hearing
        // of a Latin spelling can still count as similar. Example: for a = abcd and b = abxy the
        // distance is 2 and the longest is 4; 2 × 2 = 4 is not above 4, so the pair passes.
        const std::string a = latin(withoutSpaces(heardLower));
        const std::string b = latin(writtenLower);
        const std::size_t longest = std::max(Characters::count(a), Characters::count(b));
        // Similarity 1 − distance ÷ longest must reach one half.
        if (longest >= 1 && 2 * detail::distance(a, b) > longest)
            return std::nullopt;
        // A replacement is learned as well when the heard form is longer than three characters and
        // differs from the written word in script or by at least two edits.
        addsReplacement = Characters::count(heard) > 3
            && (isLatin(heard) != isLatin(written) || detail::distance(heardLower, writtenLower) >= 2);
    }
    return Located{LearnedWord{std::move(heard), written, addsReplacement}, newWord.range};
}

} // namespace

const std::unordered_map<std::string, std::string>& cyrillicToLatin()
{
    // The two signs map to empty strings, so they vanish from transliterated text.
    static const std::unordered_map<std::string, std::string> map{
        {"а", "a"},
        {"б", "b"},
        {"в", "v"},
        {"г", "g"},
        {"д", "d"},
        {"е", "e"},
        {"ё", "e"},
        {"ж", "zh"},
        {"з", "z"},
        {"и", "i"},
        {"й", "i"},
        {"к", "k"},
        {"л", "l"},
        {"м", "m"},
        {"н", "n"},
        {"о", "o"},
        {"п", "p"},
        {"р", "r"},
        {"с", "s"},
        {"т", "t"},
        {"у", "u"},
        {"ф", "f"},
        {"х", "h"},
        {"ц", "ts"},
        {"ч", "ch"},
        {"ш", "sh"},
        {"щ", "sch"},
        {"ъ", ""},
        {"ы", "y"},
        {"ь", ""},
        {"э", "e"},
        {"ю", "yu"},
        {"я", "ya"},
    };
    return map;
}

std::optional<std::int64_t> insertionOffset(std::string_view before, std::string_view inserted)
{
    if (inserted.empty())
        return std::nullopt;
    // The last occurrence is used, and the offset counts the UTF-16 units of the text before it.
    const std::size_t at = before.rfind(inserted);
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<std::int64_t>(TextServices::utf16Length(before.substr(0, at)));
}

std::optional<std::string> editedInsertion(std::string_view before, std::string_view inserted, std::string_view now)
{
    if (inserted.empty())
        return std::nullopt;
    const std::size_t at = before.rfind(inserted);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view prefix = before.substr(0, at);
    const std::string_view suffix = before.substr(at + inserted.size());
    // The size check keeps prefix and suffix from overlapping in now. Example: before "Hi abc!",
    // inserted "abc" and now "Hi abd!" give the prefix "Hi " and the suffix "!", and the answer is
    // "abd".
    if (now.size() < prefix.size() + suffix.size() || !now.starts_with(prefix) || !now.ends_with(suffix))
        return std::nullopt;
    return std::string(now.substr(prefix.size(), now.size() - prefix.size() - suffix.size()));
}

std::vector<Located> located(
    std::string_view inserted, std::string_view edited, const std::unordered_set<std::string>& known)
{
    const std::vector<Word> before = detail::words(inserted);
    const std::vector<Word> after = detail::words(edited);
    if (before.empty() || after.empty())
        return {};

    std::vector<Located> found;
    std::size_t changed = 0;
    for (const Block& block : replacedBlocks(before, after)) {
        // Old words of every replaced block count, even blocks that yield no correction, while
        // pure deletions never do. Example: ten inserted words with four replaced give 4 > 3, so
        // nothing is returned.
        changed += block.before.size();
        if (auto one = correction(block, known))
            found.push_back(std::move(*one));
    }
    // Many changed words mean the text was rewritten rather than corrected.
    if (static_cast<double>(changed) > 0.3 * static_cast<double>(before.size()))
        return {};
    return found;
}

std::vector<LearnedWord> corrections(
    std::string_view inserted, std::string_view edited, const std::unordered_set<std::string>& known)
{
    std::vector<LearnedWord> words;
    for (Located& one : located(inserted, edited, known))
        words.push_back(std::move(one.word));
    return words;
}

namespace detail {

std::vector<Word> words(std::string_view text)
{
    std::vector<Word> out;
    // pendingStart begins true and is set again by each sentence mark, so the next word opens a
    // sentence; offsets advance by each character's UTF-16 length, whether it belongs to a word or
    // not.
    bool pendingStart = true;
    bool inWord = false;
    std::int64_t offset = 0;
    for (std::string_view c : Characters::split(text)) {
        const std::int64_t units = utf16Units(c);
        if (isWordCharacter(c)) {
            if (!inWord) {
                out.push_back(Word{"", pendingStart, Range{offset, offset}});
                pendingStart = false;
                inWord = true;
            }
            out.back().text += c;
            out.back().range.end = offset + units;
        } else {
            inWord = false;
            if (isSentenceMark(c))
                pendingStart = true;
        }
        offset += units;
    }
    return out;
}

std::size_t distance(std::string_view a, std::string_view b)
{
    const auto left = Characters::split(a);
    const auto right = Characters::split(b);
    // With one side empty, the distance is the other side's character count.
    if (left.empty())
        return right.size();
    if (right.empty())
        return left.size();
    std::vector<std::size_t> previous(right.size() + 1);
    std::vector<std::size_t> row(right.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    for (std::size_t i = 1; i <= left.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= right.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
        }
        // After the swap, previous holds the finished row, so the answer is read from it.
        std::swap(previous, row);
    }
    return previous[right.size()];
}

} // namespace detail

} // namespace orvane::CorrectionLearning
