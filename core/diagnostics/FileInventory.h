#pragma once

// What a folder holds, file by file with sizes, under a total line: for the
// error reports' description of the model folders.

#include <cstddef>
#include <filesystem>
#include <string>

namespace orvane::FileInventory {

// "всего <MiB> МБ, файлов <n>\n" and at most `limit` lines "<relative path>
// <KiB> КБ" in the order the folder is walked; hidden files and folders are
// left out; "нет папки" when the folder does not exist or cannot be read.
std::string list(const std::filesystem::path& folder, std::size_t limit);

} // namespace orvane::FileInventory
