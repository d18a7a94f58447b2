#pragma once

// The launch tests' base: one QCoreApplication for the whole test binary,
// made by whichever suite runs first and kept until the binary ends.

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace orvane {

class CoreApplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "orvane_launch_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
};

} // namespace orvane
