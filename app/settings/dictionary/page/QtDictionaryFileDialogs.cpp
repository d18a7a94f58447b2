/*
 * Wraps Qt's modal file dialogs for the dictionary page. Both filter to .txt files and start in
 * the home directory.
 */
#include "app/settings/dictionary/page/QtDictionaryFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace orvane::settings {

namespace {

const QString textFiles = QStringLiteral("Текстовые файлы (*.txt)");

std::optional<std::filesystem::path> chosen(const QString& file)
{
    // Qt returns an empty string when the dialog is cancelled, which maps to no path.
    if (file.isEmpty())
        return std::nullopt;
    // toStdString converts the path through UTF-8.
    return std::filesystem::path(file.toStdString());
}

} // namespace

std::optional<std::filesystem::path> QtDictionaryFileDialogs::chooseImportFile()
{
    return chosen(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Импорт словаря"), QDir::homePath(), textFiles));
}

std::optional<std::filesystem::path> QtDictionaryFileDialogs::chooseExportFile(const std::string& proposedName)
{
    // The proposed name is placed in the home directory as the default file.
    return chosen(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Экспорт словаря"),
        QDir::home().filePath(QString::fromStdString(proposedName)), textFiles));
}

} // namespace orvane::settings
