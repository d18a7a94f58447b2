#pragma once

// Checks on names that come from outside (a hub listing, a catalog row, a
// stored setting) before they become paths on disk: a name is one plain
// folder or file name, a relative path is plain names joined by "/", and
// neither can climb out of the folder it is put in.

#include <filesystem>
#include <string_view>

namespace orvane::ModelPaths {

// One path component: not empty, not "." or "..", no "/" or "\", no control
// characters, not starting with "." (hidden names are ours), at most 255 bytes.
bool isSafeName(std::string_view name);
// Safe names joined by single "/"; never absolute, never empty.
bool isSafeRelativePath(std::string_view path);
// A relative path that stays inside its folder: components joined by single
// "/", none empty, "." or "..", no "\" or control characters. Hidden names
// are allowed (a hub lists files like ".gitattributes").
bool staysInside(std::string_view path);
// "owner/name", both safe names.
bool isRepositoryID(std::string_view id);
// 64 lower-case hexadecimal digits.
bool isSHA256(std::string_view text);
// 40 lower-case hexadecimal digits.
bool isSHA1(std::string_view text);

// `relative` inside `folder`, or an empty path when `relative` is not a safe
// relative path.
std::filesystem::path inside(const std::filesystem::path& folder, std::string_view relative);

} // namespace orvane::ModelPaths
