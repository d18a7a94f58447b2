#pragma once

// The application's main-thread dispatcher: a queued call into the thread
// that runs the QCoreApplication's event loop.

#include "core/common/MainThreadDispatcher.h"

#include <QObject>

namespace orvane::kit {

class QtMainThreadDispatcher final : public MainThreadDispatcher {
public:
    // Needs a QCoreApplication; the main thread is the one that made it.
    QtMainThreadDispatcher();

    bool isMainThread() const override;
    void post(Task task) override;

private:
    QObject context_;
};

} // namespace orvane::kit
