/*
 * Holds the models page rules that need no window: the status shown on each speech and text row,
 * the detail and summary texts of rows, and the titles and filter of the pickers. Each function
 * reads ModelManager, ModelListCache or catalog entries and returns plain strings or a
 * ServiceStatus. The page model and the row models call them on every refresh.
 */
#include "app/settings/models/ModelsPageRules.h"

#include <cstdio>

#include "core/engine/EngineID.h"
#include "engines/services/ModelListCache.h"

namespace orvane::ModelsPage {

using settings::ServiceStatus;
using Case = ModelManager::Status::Case;

ServiceStatus speechStatus(const ModelManager::Status& status)
{
    switch (status.kind()) {
    // readyWithNote and unavailable fall through to warn with the manager's own text.
    case Case::ready: return ServiceStatus::ok("Готова");
    case Case::readyWithNote:
    case Case::unavailable: return ServiceStatus::warn(status.text());
    case Case::downloading: return ServiceStatus::off("Скачивается");
    case Case::preparing: return ServiceStatus::off("Подготовка — один раз, до 15 минут");
    case Case::notDownloaded: return ServiceStatus::off("Не скачана");
    case Case::needsKey: return ServiceStatus::off("Нет ключа");
    }
    // Reached only for a kind value outside the listed cases, and gives an off status with empty
    // text.
    return ServiceStatus::off({});
}

ServiceStatus textStatus(const LLMInfo& info, const LLMReadiness& ready, const ModelListCache& lists)
{
    // Keyed providers are judged by readiness alone; list probing applies only to keyless ones.
    if (info.access) {
        return ready.ok ? ServiceStatus::ok("Ключ есть") : ServiceStatus::off("Нет ключа");
    }
    if (info.id == LLMProviderID::appleFoundation) {
        return ready.ok ? ServiceStatus::ok("Готова") : ServiceStatus::warn(ready.text);
    }
    // Loading wins over earlier results, so a reprobe shows "Проверяю…" even if the server
    // answered before.
    if (lists.loading().contains(info.id)) {
        return ServiceStatus::off("Проверяю…");
    }
    if (lists.reachable().contains(info.id)) {
        return ServiceStatus::ok("Работает");
    }
    if (lists.errors().contains(info.id)) {
        return ServiceStatus::warn("Не запущен");
    }
    return ServiceStatus::off("На этом компьютере");
}

std::string localDetail(const EngineInfo& entry)
{
    std::string detail = entry.bestFor;
    if (!entry.sizeText.empty()) {
        // The separator is added only when bestFor is non-empty, so an empty bestFor with size "1
        // GB" gives "1 GB".
        detail += (detail.empty() ? "" : " · ") + entry.sizeText;
    }
    return detail;
}

std::string cloudDetail(const EngineInfo& entry)
{
    char price[64];
    // A price of 0.0125 gives " · ≈ $0.0125/мин"; four decimals are always printed.
    std::snprintf(price, sizeof price, " · ≈ $%.4f/мин", entry.pricePerMinute);
    return entry.bestFor + price;
}

std::string modelsSummary(const std::vector<std::string>& models)
{
    std::string text = "Модели: ";
    // At most four names; with three models the text is "Модели: a, b, c", and an empty list
    // leaves only the prefix.
    for (std::size_t i = 0; i < models.size() && i < 4; ++i) {
        text += (i == 0 ? "" : ", ") + models[i];
    }
    if (models.size() > 4) {
        text += " и ещё " + std::to_string(models.size() - 4);
    }
    return text;
}

namespace {

std::string nameOf(const ModelManager& models, const std::string& id)
{
    const EngineInfo* info = models.info(id);
    return info ? info->name : id;
}

} // namespace

std::string defaultEngineTitle(const ModelManager& models, const std::string& id)
{
    const auto status = models.status(id);
    // Preparing counts as fine because it finishes on its own.
    const bool fine = status.isUsable() || status.kind() == Case::preparing;
    return nameOf(models, id) + (fine ? "" : " — не готова");
}

std::string fallbackTitle(const ModelManager& models, const std::string& id)
{
    if (id.empty())
        return "Нет";
    return nameOf(models, id) + (models.status(id).kind() == Case::unavailable ? " — не подходит" : "");
}

bool offeredAsFallback(const ModelManager& models, const std::string& id, const std::string& current)
{
    // The current choice passes even when unavailable, so the picker never drops the selected
    // value.
    return id == current || models.status(id).kind() != Case::unavailable;
}

std::string unloadTitle(std::int64_t minutes)
{
    if (minutes == 0) {
        return "Никогда";
    }
    // Only 0 and 120 get special wording; other values read "Через N минут", e.g. "Через 30
    // минут".
    if (minutes == 120) {
        return "Через 2 часа";
    }
    return "Через " + std::to_string(minutes) + " минут";
}

std::string secondsTitle(double seconds)
{
    // Truncates toward zero, so 7.9 shows "7 с".
    return std::to_string(static_cast<long long>(seconds)) + " с";
}

} // namespace orvane::ModelsPage
