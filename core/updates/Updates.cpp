/*
 * Implements the update wrapper that sits between the software-update framework and the
 * application's windows. start() creates the controller only when the information dictionary has
 * both the feed and the key entry; until then, the automatic-check setting is read from and
 * written to the defaults store. A user's check first brings the application to the front and then
 * calls the controller through a weak pointer to this wrapper. A scheduled update found while busy
 * sets waiting_, and appBecameIdle() replays it as a check. takeHold() and updateCycleWillEnd()
 * pair up so that the wrapper holds at most one activation hold at a time.
 */
#include "core/updates/Updates.h"

#include "core/common/CoreLog.h"
#include "core/common/DefaultsStore.h"
#include "core/updates/AppActivation.h"

#include <map>

namespace orvane {

namespace {

// The module's string table: English keys, Russian texts.
std::string localized(std::string_view key)
{
    // Built once on first use. A key that is not in the table comes back unchanged, so any text
    // not listed shows in English.
    static const std::map<std::string_view, std::string_view> table{
        {"Check for Updates…", "Проверить обновления…"},
        {"Check for updates automatically", "Проверять обновления автоматически"},
        {"Once a day. A new version is shown with its news; it installs only when you agree.",
            "Раз в день. Новая версия показывается вместе с её новостями и устанавливается только с вашего согласия."},
    };
    auto found = table.find(key);
    return std::string(found == table.end() ? key : found->second);
}

// The Boolean reading of a string: true when, after optional leading spaces,
// a sign and zeros, it begins with Y, y, T, t or a digit from 1 to 9.
bool stringBool(std::string_view text)
{
    // Example: " +007" skips the space, the sign and both zeros, then stops at '7' and reads true.
    // "-0" runs to the end and reads false. "no" stops at 'n' and reads false.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The defaults' Boolean reading of a stored value.
bool defaultsBool(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Any nonzero number reads true, so 0.5 is true.
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string())
        return stringBool(value.get_ref<const std::string&>());
    // Null, arrays and objects read false.
    return false;
}

} // namespace

// An info value that is not an object becomes an empty object, so contains() and find() always see
// an object. isBusy_ starts as "never busy". self_ is the shared slot that pending activations
// reach the wrapper through.
Updates::Updates(UpdateFramework& framework, nlohmann::json info, DefaultsStore& defaults, AppActivation& windows)
    : framework_(framework)
    , info_(info.is_object() ? std::move(info) : nlohmann::json::object())
    , defaults_(defaults)
    , windows_(windows)
    , isBusy_([] { return false; })
    , self_(std::make_shared<Updates*>(this))
{
}

// Nulling the slot first makes any activation callback that completes later find null and return.
Updates::~Updates()
{
    *self_ = nullptr;
    // The controller goes first: it may call back while it stops.
    controller_.reset();
}

std::string Updates::menuTitle()
{
    return localized("Check for Updates…");
}

std::string Updates::settingsTitle()
{
    return localized("Check for updates automatically");
}

std::string Updates::settingsHint()
{
    return localized("Once a day. A new version is shown with its news; it installs only when you agree.");
}

void Updates::setIsBusy(std::function<bool()> isBusy)
{
    // An empty function is replaced by one returning false, so isBusy_() can always be called.
    isBusy_ = isBusy ? std::move(isBusy) : [] { return false; };
}

bool Updates::isBusy() const
{
    return isBusy_();
}

void Updates::start()
{
    // A second start keeps the running controller.
    if (controller_)
        return;
    if (info_.contains(UpdateEntries::feedURL) && info_.contains(UpdateEntries::publicKey)) {
        // The framework may return null. controller_ then stays empty, isStarted() is false, and a
        // later start() asks the framework again.
        controller_ = framework_.startUpdater(*this);
        return;
    }
    CoreLog::info("Обновления: эта сборка не обновляется сама");
}

bool Updates::canCheckForUpdates() const
{
    return controller_ && controller_->canCheckForUpdates();
}

void Updates::checkForUpdates()
{
    if (!controller_) {
        if (onUnavailable_)
            onUnavailable_(unavailableText());
        return;
    }
    // Only the weak pointer is captured, so the callback does nothing once the wrapper is
    // destroyed.
    std::weak_ptr<Updates*> weak = self_;
    windows_.activate([weak] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        Updates& updates = **self;
        if (!updates.controller_)
            return;
        // A hold is taken only when a check can begin; the controller is asked to check either
        // way.
        if (updates.controller_->canCheckForUpdates())
            updates.takeHold();
        updates.controller_->checkForUpdates();
    });
}

void Updates::setOnUnavailable(std::function<void(const std::string&)> tell)
{
    onUnavailable_ = std::move(tell);
}

std::string Updates::unavailableText()
{
    return "Эта сборка Orvane не обновляется сама. Новая версия ставится так же, как эта: из исходного кода или пакетом.";
}

void Updates::appBecameIdle()
{
    if (!waiting_ || !controller_)
        return;
    // Cleared before checking, so a second idle signal does not show the same update twice.
    waiting_ = false;
    if (controller_->canCheckForUpdates())
        takeHold();
    controller_->checkForUpdates();
}

bool Updates::automaticallyChecks() const
{
    if (controller_)
        return controller_->automaticallyChecksForUpdates();
    return persistedAutomaticChecks(defaults_, info_);
}

void Updates::setAutomaticallyChecks(bool value)
{
    if (controller_) {
        controller_->setAutomaticallyChecksForUpdates(value);
        return;
    }
    defaults_.set(std::string(UpdateEntries::automaticChecks), value);
}

bool Updates::persistedAutomaticChecks(const DefaultsStore& defaults, const nlohmann::json& info)
{
    // A stored value wins over the dictionary entry. Unlike defaultsBool, a number in the
    // dictionary entry reads false.
    if (auto stored = defaults.value(std::string(UpdateEntries::automaticChecks)))
        return defaultsBool(*stored);
    if (!info.is_object())
        return false;
    auto entry = info.find(UpdateEntries::automaticChecks);
    if (entry == info.end())
        return false;
    if (entry->is_boolean())
        return entry->get<bool>();
    if (entry->is_string())
        return stringBool(entry->get_ref<const std::string&>());
    return false;
}

std::optional<std::string> Updates::feedURLString()
{
    auto stored = defaults_.value(std::string(feedOverrideKey));
    // Only a string replaces the feed address; any other stored kind gives nullopt.
    if (stored && stored->is_string())
        return stored->get<std::string>();
    return std::nullopt;
}

void Updates::didAbort(const UpdateError& error)
{
    CoreLog::info("Обновления: проверка остановлена (" + error.domain + " " + std::to_string(error.code) + ")");
}

bool Updates::shouldHandleShowingScheduledUpdate()
{
    // Answering false here leads the framework to call willHandleShowingUpdate with handleShowing
    // false.
    return !isBusy_();
}

void Updates::willHandleShowingUpdate(bool handleShowing, std::string_view displayVersion, bool userInitiated)
{
    if (!handleShowing) {
        // appBecameIdle() later turns this flag into a check.
        waiting_ = true;
        CoreLog::info("Обновления: версия " + std::string(displayVersion) + " ждёт, пока приложение занято");
        return;
    }
    CoreLog::info("Обновления: показываю версию " + std::string(displayVersion));
    takeHold();
    if (userInitiated)
        windows_.activate([] {});
}

void Updates::updateCycleWillEnd()
{
    // The hold is given back once and the flag cleared. Without a hold, the application returns to
    // the tray only if it is idle.
    if (holding_) {
        holding_ = false;
        windows_.release();
        return;
    }
    windows_.returnToMenuBarIfIdle();
}

void Updates::takeHold()
{
    // holding_ keeps this at one hold, so each release() matches exactly one hold().
    if (holding_)
        return;
    holding_ = true;
    windows_.hold();
}

} // namespace orvane
