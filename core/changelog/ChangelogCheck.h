#pragma once

// The problems of a changelog and of its English translation, as Russian
// sentences for whoever keeps the two files. Deterministic; run by the tests
// over the project's own changelog.

#include "core/changelog/Changelog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::ChangelogCheck {

// Section titles allowed in the primary file, in the order a message lists them.
inline constexpr std::array<std::string_view, 4> sectionTitles{"Добавлено", "Изменено", "Исправлено", "Удалено"};
// Section titles allowed in the English file.
inline constexpr std::array<std::string_view, 4> englishSectionTitles{"Added", "Changed", "Fixed", "Removed"};

// Released versions: at least one, newest first, each with a date and at
// least one item, only allowed section titles, no version twice. Unreleased
// blocks take no part. Empty when the changelog is sound.
std::vector<std::string> problems(const Changelog& changelog);

// Versions (with their dates) present in one file and not the other, and a
// different number of unreleased items. Section titles and items of released
// versions are not compared.
std::vector<std::string> translationProblems(const Changelog& original, const Changelog& translation);

} // namespace orvane::ChangelogCheck
