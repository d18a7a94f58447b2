#pragma once

// The dictionary page's open and save dialogs, shown modally by Qt.

#include "app/settings/dictionary/DictionaryFileDialogs.h"

namespace orvane::settings {

class QtDictionaryFileDialogs final : public DictionaryFileDialogs {
public:
    std::optional<std::filesystem::path> chooseImportFile() override;
    std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName) override;
};

} // namespace orvane::settings
