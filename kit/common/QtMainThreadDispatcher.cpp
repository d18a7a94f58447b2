/*
 * Posts each task as a queued call on a QObject living in the application's thread, so it runs in
 * that event loop, wrapped by runGuarded.
 */
#include "kit/common/QtMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace orvane::kit {

QtMainThreadDispatcher::QtMainThreadDispatcher()
{
    // Without an application, the context stays in the constructing thread.
    if (QCoreApplication::instance())
        context_.moveToThread(QCoreApplication::instance()->thread());
}

bool QtMainThreadDispatcher::isMainThread() const
{
    return QThread::currentThread() == context_.thread();
}

void QtMainThreadDispatcher::post(Task task)
{
    QMetaObject::invokeMethod(
        &context_, [task = std::move(task)] { MainThreadDispatcher::runGuarded(task); }, Qt::QueuedConnection);
}

} // namespace orvane::kit
