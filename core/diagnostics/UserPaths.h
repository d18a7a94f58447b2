#pragma once

// Redaction of user home folders from texts that leave the machine.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::UserPaths {

// The user's home folders: $HOME and the account's home from the password
// database, without the root folder, longest first.
const std::vector<std::string>& homeFolders();

// Replaces each of `homes` (in order) with "~", then any other user's
// "/home/<name>" with "~". Only whole folder names match: "/home/ann" is not
// taken out of "/home/anna".
std::string redact(std::string_view text, const std::vector<std::string>& homes);

} // namespace orvane::UserPaths
