#pragma once

// The open and save dialogs of the dictionary page's import and export, so
// that tests can answer them. Both run modally and return nothing when the
// user cancels.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::settings {

class DictionaryFileDialogs {
public:
    virtual ~DictionaryFileDialogs() = default;
    // A plain-text file to import.
    virtual std::optional<std::filesystem::path> chooseImportFile() = 0;
    // Where to export, proposing the file name.
    virtual std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName) = 0;
};

} // namespace orvane::settings
