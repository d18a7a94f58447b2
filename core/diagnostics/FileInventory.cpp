/*
 * Walks a folder recursively and summarises it as one text: a total line with the size in whole
 * MiB and the file count, then up to `limit` lines of relative path and size in whole KiB. Hidden
 * entries are skipped, and a hidden folder's contents are never entered. The total and the count
 * cover every visited file, not only the listed ones.
 */
#include "core/diagnostics/FileInventory.h"

#include <cstdint>
#include <system_error>
#include <vector>

namespace orvane::FileInventory {

std::string list(const std::filesystem::path& folder, std::size_t limit)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(folder, error))
        return "нет папки";
    // `skip_permission_denied` lets the walk pass over unreadable subfolders instead of failing.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return "нет папки";
    const std::string prefix = folder.string() + "/";
    std::int64_t total = 0;
    std::int64_t count = 0;
    std::vector<std::string> lines;
    // An error while advancing stops the walk, and the text built from the entries so far is still
    // returned.
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // `disable_recursion_pending` keeps the iterator out of the hidden folder, so none of
            // its files are counted.
            if (entry.is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        std::error_code itemError;
        if (entry.is_directory(itemError))
            continue;
        // A size that cannot be read counts as 0 bytes, so the file is still counted and listed.
        std::uintmax_t size = itemError ? 0 : entry.file_size(itemError);
        if (itemError)
            size = 0;
        total += static_cast<std::int64_t>(size);
        ++count;
        if (lines.size() < limit) {
            std::string relative = entry.path().string();
            // Removes every occurrence of the folder plus "/", not only the leading one: for
            // folder "/m", "/m/a/b.bin" becomes "a/b.bin".
            for (std::size_t at = relative.find(prefix); at != std::string::npos; at = relative.find(prefix, at))
                relative.erase(at, prefix.size());
            // Integer division rounds down: 5000 bytes shows as 4 КБ, and anything under 1024
            // bytes shows as 0.
            lines.push_back(relative + " " + std::to_string(size / 1024) + " КБ");
        }
    }
    std::string out = "всего " + std::to_string(total / 1'048'576) + " МБ, файлов " + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

} // namespace orvane::FileInventory
