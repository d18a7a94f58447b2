/*
 * Checks that the Qt signal adapter over a ModelManager gives each field its own signal and fires
 * it only when that field's value really changes. It also checks that the manager keeps working
 * once the adapter is destroyed.
 */
#include "kit/models/ModelManagerSignals.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvane::kit {
namespace {

TEST(ModelManagerSignals, EachFieldHasItsSignalAndOnlyRealChangesFire)
{
    ManualScheduler ui;
    ManualWork work;
    ModelManager manager({}, ui, work);
    auto adapter = std::make_unique<ModelManagerSignals>(manager);
    QSignalSpy lastError(adapter.get(), &ModelManagerSignals::lastErrorChanged);
    QSignalSpy revision(adapter.get(), &ModelManagerSignals::revisionChanged);
    QSignalSpy downloads(adapter.get(), &ModelManagerSignals::downloadsChanged);

    manager.setLastError("сбой");
    // The same value a second time is no change, so lastErrorChanged stays at one emission.
    manager.setLastError("сбой");
    manager.invalidate();
    // The spy expects no downloadsChanged, so this call must leave the downloads as they were.
    manager.download("nope", AppSettings());
    EXPECT_EQ(lastError.count(), 1);
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(downloads.count(), 0);

    adapter.reset();
    manager.setLastError(std::nullopt); // the adapter is gone: nothing is called on it
    EXPECT_EQ(manager.lastError(), std::nullopt);
}

} // namespace
} // namespace orvane::kit
