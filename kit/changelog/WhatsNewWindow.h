#pragma once

// The one release-notes window: after an update it shows, once, the notes of
// the versions the user has not seen; on request the notes of every released
// version. Showing another window closes the previous one first. Main thread.

#include "core/changelog/Changelog.h"
#include "core/changelog/WhatsNewTracker.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QDialog;

namespace orvane {

class WhatsNewWindow {
public:
    // Shows a prepared window; the application may replace it by its window
    // manager's show. The default activates the window and raises it.
    using Present = std::function<void(QDialog*)>;

    // `info` is the application's information dictionary (version and name).
    explicit WhatsNewWindow(nlohmann::json info);
    ~WhatsNewWindow();
    WhatsNewWindow(const WhatsNewWindow&) = delete;
    WhatsNewWindow& operator=(const WhatsNewWindow&) = delete;

    void setPresent(Present present);

    // The status menu's item title.
    static QString menuTitle();

    // The running version ("0" when the information dictionary has none).
    std::string currentVersion() const;

    // At start-up: a fresh installation counts the current version as seen.
    void rememberIfFresh(WhatsNewTracker& tracker);
    // Shortly after start-up: shows what is new since the last seen version
    // and stores the current version as seen.
    void showIfUpdated(const std::optional<Changelog>& changelog, WhatsNewTracker& tracker);
    // Every released version; the window opens even when there is none.
    void showHistory(const std::optional<Changelog>& changelog);
    // Opens the window with these releases, closing a previous one.
    void show(const std::vector<Changelog::Release>& releases, const std::string& title);

    // The last window shown (kept after it was closed until the next show).
    QDialog* window() const { return window_.get(); }

private:
    nlohmann::json info_;
    Present present_;
    std::unique_ptr<QDialog> window_;
};

} // namespace orvane
