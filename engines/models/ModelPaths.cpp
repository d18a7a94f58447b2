/*
 * Checks outside names one character at a time, and splits a relative path on "/" so each part
 * gets the same test. inside() joins onto a folder only after that test passes.
 */
#include "engines/models/ModelPaths.h"

#include <algorithm>

namespace orvane::ModelPaths {

bool isSafeName(std::string_view name)
{
    // The leading-dot test also refuses "." and "..", so they need no check of their own.
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

bool isSafeRelativePath(std::string_view path)
{
    if (path.empty())
        return false;
    // Each pass tests the text up to the next slash. A leading, trailing or doubled slash makes an
    // empty part, which fails: "a//b" fails at its second part.
    while (true) {
        const auto slash = path.find('/');
        if (!isSafeName(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

bool staysInside(std::string_view path)
{
    if (path.empty())
        return false;
    while (true) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        // Unlike isSafeName, a dot may start a part, so ".gitattributes" passes while "." and ".."
        // do not.
        if (part.empty() || part == "." || part == ".." || part.size() > 255)
            return false;
        for (char c : part) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '\\' || u < 0x20 || u == 0x7f)
                return false;
        }
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

bool isRepositoryID(std::string_view id)
{
    const auto slash = id.find('/');
    // Only the first slash splits the id, so "a/b/c" fails because "b/c" still holds a slash.
    return slash != std::string_view::npos && isSafeName(id.substr(0, slash)) && isSafeName(id.substr(slash + 1));
}

namespace {

bool isLowerHex(std::string_view text, std::size_t length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

bool isSHA256(std::string_view text)
{
    return isLowerHex(text, 64);
}

bool isSHA1(std::string_view text)
{
    return isLowerHex(text, 40);
}

std::filesystem::path inside(const std::filesystem::path& folder, std::string_view relative)
{
    // An empty result means refusal, so callers must check for it before using the path.
    if (!isSafeRelativePath(relative))
        return {};
    return folder / std::filesystem::path(relative);
}

} // namespace orvane::ModelPaths
