#include "core/diagnostics/UserPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orvane::UserPaths {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A character that can continue a folder name.
bool continuesName(char c)
{
    return !(c == '/' || isSpace(c) || c == '"' || c == '\'' || c == '`' || c == ':' || c == ';' || c == ',' || c == ')'
        || c == ']' || c == '}' || c == '>' || c == '|');
}

std::string normalized(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

const std::vector<std::string>& homeFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found;
        if (const char* home = std::getenv("HOME"); home && *home)
            found.push_back(normalized(home));
        if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
            found.push_back(normalized(account->pw_dir));
        std::vector<std::string> kept;
        for (auto& f : found) {
            if (f.size() > 1 && f.front() == '/' && std::find(kept.begin(), kept.end(), f) == kept.end())
                kept.push_back(f);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        return kept;
    }();
    return folders;
}

// g++ 12 at -O3 reports overlapping copies of absurd sizes inside the
// std::string::replace calls below (a known false positive of its -Wrestrict:
// the lengths it assumes cannot occur). Silenced for this function only; the
// warning stays an error everywhere else.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string redact(std::string_view text, const std::vector<std::string>& homes)
{
    std::string out(text);
    for (const auto& home : homes) {
        if (home.empty())
            continue;
        std::size_t from = 0;
        while ((from = out.find(home, from)) != std::string::npos) {
            const std::size_t end = from + home.size();
            const bool wholeName = end == out.size() || !continuesName(out[end]);
            if (wholeName) {
                out.replace(from, home.size(), "~");
                from += 1;
            } else {
                from = end;
            }
        }
    }
    // Any other user's folder under /home: the slash before the name and the
    // name become "~".
    static constexpr std::string_view prefix = "/home/";
    std::size_t from = 0;
    while ((from = out.find(prefix, from)) != std::string::npos) {
        std::size_t end = from + prefix.size();
        while (end < out.size() && out[end] != '/' && !isSpace(out[end]))
            ++end;
        if (end == from + prefix.size()) {
            from = end;
            continue;
        }
        out.replace(from, end - from, "~");
        from += 1;
    }
    return out;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

} // namespace orvane::UserPaths
