/*
 * Holds the process's settings document: it is loaded at construction and saved through a
 * debounced timer on the UI scheduler. Both set and update end in changed, which always notifies
 * observers first, then schedules a save and calls the change handler only when the document
 * actually differs. saveTask_ records the pending timer so that each new change restarts it and
 * the destructor can cancel it.
 */
#include "core/settings/SettingsStore.h"

#include "core/common/CoreLog.h"
#include "core/common/SystemLocale.h"

namespace orvane {

SettingsStore::SettingsStore(DefaultsStore& defaults, Scheduler& ui)
    : defaults_(defaults)
    , ui_(ui)
{
    load();
}

SettingsStore::~SettingsStore()
{
    // Cancelling here keeps the timer callback, which captures this, from running after
    // destruction. A change made less than 0.3 s before destruction is not written unless saveNow
    // was called.
    if (saveTask_)
        ui_.cancel(*saveTask_);
}

void SettingsStore::load()
{
    const std::optional<json::Value> stored = defaults_.value(key);
    if (!stored) {
        // First run: the defaults, recognising the system's languages.
        settings_ = AppSettings();
        settings_.recognition.language = LanguageSet::fromSystem(SystemLocale::current().preferredLanguages);
        return;
    }
    // The document is kept as an object; an older store may hold its text.
    const std::string bytes = stored->is_string() ? stored->get<std::string>() : json::dump(*stored);
    const std::optional<json::Value> parsed = json::tryParse(bytes);
    if (!parsed || !parsed->is_object()) {
        // JSON of another shape is repaired silently; it is kept aside all the same.
        if (!parsed)
            CoreLog::error(
                "Настройки не читаются (" + std::to_string(bytes.size()) + " байт) — все сброшены к стандартным");
        if (!defaults_.set(unreadableKey, bytes))
            CoreLog::error("Нечитаемые настройки не удалось сохранить отдельно");
    }
    // Runs for readable text too; decodeTolerant is the only path from the stored bytes to
    // settings_.
    settings_ = AppSettings::decodeTolerant(bytes);
}

void SettingsStore::set(AppSettings next)
{
    if (next == settings_)
        return;
    AppSettings old = std::move(settings_);
    settings_ = std::move(next);
    changed(old);
}

void SettingsStore::update(const std::function<void(AppSettings&)>& edit)
{
    // A full copy is needed because edit mutates settings_ in place, leaving nothing else to
    // compare against afterwards.
    AppSettings old = settings_;
    edit(settings_);
    changed(old);
}

void SettingsStore::changed(const AppSettings& old)
{
    observers_.notify();
    if (settings_ == old)
        return;
    scheduleSave();
    if (onChange_) {
        // The handler gets its own copy, which stays unchanged even if the handler modifies the
        // store.
        const AppSettings current = settings_;
        onChange_(old, current);
    }
}

void SettingsStore::scheduleSave()
{
    if (ephemeral_)
        return;
    if (saveTask_)
        ui_.cancel(*saveTask_);
    // Each call restarts the delay: changes at 0, 0.2 and 0.4 s produce one write at 0.7 s.
    // saveTask_ is cleared before saving so that a change made during the save schedules a new
    // timer.
    saveTask_ = ui_.after(saveDelaySeconds, [this] {
        saveTask_.reset();
        saveNow();
    });
}

void SettingsStore::saveNow()
{
    if (ephemeral_)
        return;
    if (!defaults_.set(key, settings_.toJson()))
        CoreLog::error("Настройки не сохранены: не удалось записать " + defaults_.file().string());
}

void SettingsStore::resetToDefaults()
{
    const bool onboardingCompleted = settings_.general.onboardingCompleted;
    set(AppSettings());
    update([&](AppSettings& s) { s.general.onboardingCompleted = onboardingCompleted; });
}

SettingsStore::ObserverId SettingsStore::addObserver(Observer observer)
{
    return observers_.add(std::move(observer));
}

void SettingsStore::removeObserver(ObserverId id)
{
    observers_.remove(id);
}

} // namespace orvane
