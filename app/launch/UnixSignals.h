#pragma once

// The signals that ask the process to end (SIGTERM from the session or the
// service manager, SIGINT, SIGHUP) turned into one call on the main thread,
// so that the application quits the same way as from its menu. The handler
// itself only writes a byte into a pipe; a second signal while the first is
// handled changes nothing.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orvane {

class UnixSignals final : public QObject {
    Q_OBJECT

public:
    explicit UnixSignals(std::function<void(int signal)> handler, QObject* parent = nullptr);
    ~UnixSignals() override;

private:
    void drain();

    std::function<void(int)> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace orvane
