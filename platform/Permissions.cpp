/*
 * Asks for one permission through PermissionProbe and records the asking in DefaultsStore. Every
 * request path sets the asked-for flag first. requestOrOpenSettings chooses between finishing,
 * opening the settings and asking from the live status and that flag. The Scheduler gives an
 * unwaited request that did not grant a second look 1.5 s on.
 */
#include "platform/Permissions.h"

#include "core/diagnostics/Log.h"

namespace orvane {

namespace {

std::string line(SystemPermission permission, std::string_view what)
{
    return "Разрешение «" + std::string(SystemPermissions::id(permission)) + "»: " + std::string(what);
}

} // namespace

Permissions::Permissions(PermissionProbe& probe, DefaultsStore& defaults, Scheduler& scheduler)
    : probe_(probe)
    , defaults_(defaults)
    , scheduler_(scheduler)
{
}

bool Permissions::wasRequested(SystemPermission permission) const
{
    return defaults_.boolean(SystemPermissions::requestedKey(permission)).value_or(false);
}

void Permissions::markRequested(SystemPermission permission)
{
    defaults_.set(SystemPermissions::requestedKey(permission), true);
}

void Permissions::request(SystemPermission permission, std::function<void(bool)> done)
{
    markRequested(permission);
    Log::info(line(permission, "запрос"));
    // Microphone and speech recognition: `done` runs later from the probe's answer, after this
    // returns.
    if (SystemPermissions::hasWaitedRequest(permission)) {
        probe_.requestAndWait(permission, [done = std::move(done)](bool granted) {
            if (done)
                done(granted);
        });
        return;
    }
    const bool granted = requestWithoutWaiting(permission);
    if (done)
        done(granted);
}

bool Permissions::requestWithoutWaiting(SystemPermission permission)
{
    markRequested(permission);
    // Waited kinds are never asked on this path; only the live state is reported.
    if (SystemPermissions::hasWaitedRequest(permission))
        return isGranted(permission);
    return probe_.requestWithoutWaiting(permission);
}

void Permissions::openSettings(SystemPermission permission)
{
    // A never-asked unwaited kind is asked once first, which sets its flag, so the next call goes
    // straight to the settings.
    if (!isGranted(permission) && !wasRequested(permission) && !SystemPermissions::hasWaitedRequest(permission))
        requestWithoutWaiting(permission);
    Log::info(line(permission, "открываю настройки системы"));
    probe_.openSettings(permission);
}

void Permissions::requestOrOpenSettings(SystemPermission permission, std::function<void()> done)
{
    const PermissionStatus current = status(permission);
    if (current == PermissionStatus::granted) {
        if (done)
            done();
        return;
    }
    // Denied and already asked: the settings open directly, without another request.
    if (current == PermissionStatus::denied && wasRequested(permission)) {
        openSettings(permission);
        if (done)
            done();
        return;
    }
    request(permission, [this, permission, done](bool granted) {
        // Waited kinds end with the user's answer; an unwaited request that did not grant is
        // looked at again after 1.5 s and, if still not granted, opens the settings.
        if (granted || SystemPermissions::hasWaitedRequest(permission)) {
            if (done)
                done();
            return;
        }
        scheduler_.after(1.5, [this, permission, done] {
            if (!isGranted(permission))
                openSettings(permission);
            if (done)
                done();
        });
    });
}

} // namespace orvane
