#pragma once

// One private desktop for the whole test binary, started by the first test
// that needs it and stopped when the binary ends.

#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/E2EDesktop.h"
#include "tests/e2e/OverlayCard.h"

namespace orvane::e2e {

class E2EFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!shared()) {
            shared() = std::make_unique<E2EDesktop>();
            started() = shared()->start(ORVANE_INPUT_TARGET, ORVANE_TRAY_HOST);
        }
    }
    // The desktop outlives the suites: stopped at exit by the environment below.
    static void stopAll() { shared().reset(); }

    void SetUp() override { ASSERT_TRUE(started()) << shared()->error(); }
    E2EDesktop& desktop() { return *shared(); }

    static std::unique_ptr<E2EDesktop>& shared()
    {
        static std::unique_ptr<E2EDesktop> value;
        return value;
    }
    static bool& started()
    {
        static bool value = false;
        return value;
    }

    friend class E2EEnvironment;
};

class E2EEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        // Qt's connection to the display goes before the display does.
        OverlayCard::endDrawing();
        E2EFixture::stopAll();
    }
};

} // namespace orvane::e2e
