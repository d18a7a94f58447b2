#pragma once

// The dictionary page's file dialogs answered by the test: the path to
// return, or a cancel; the proposed export name is kept.

#include <filesystem>
#include <optional>
#include <string>

#include "app/settings/dictionary/DictionaryFileDialogs.h"

namespace orvane::settings::test {

class AnsweredDialogs final : public DictionaryFileDialogs {
public:
    std::optional<std::filesystem::path> chooseImportFile() override { return importAnswer; }
    std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName) override
    {
        proposed = proposedName;
        return exportAnswer;
    }
    std::optional<std::filesystem::path> importAnswer;
    std::optional<std::filesystem::path> exportAnswer;
    std::string proposed;
};

} // namespace orvane::settings::test
