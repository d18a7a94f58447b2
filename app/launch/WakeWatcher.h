#pragma once

// Tells when the computer woke from sleep: the login manager's
// PrepareForSleep(false) signal on the system bus. Nothing is told where
// there is no system bus or no login manager.

#include <QObject>

#include <functional>

namespace orvane {

class WakeWatcher final : public QObject {
    Q_OBJECT

public:
    explicit WakeWatcher(QObject* parent = nullptr);
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private slots:
    void prepareForSleep(bool sleeping);

private:
    std::function<void()> handler_;
};

} // namespace orvane
