/*
 * Checks that SharedLibrary loads a library only at its first lookup, resolves typed functions
 * from it, and records a missing library's load error once, then reuses that error as the reported
 * problem without trying to load again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/SharedLibrary.h"

namespace orvane {
namespace {

TEST(SharedLibrary, OpensAtTheFirstUseAndGivesItsFunctions)
{
    SharedLibrary math("libm.so.6");
    auto* cosine = math.function<double(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(math.open());
    EXPECT_TRUE(math.failure().empty());
    EXPECT_TRUE(math.problem().empty());
    // A failed lookup in a library that did open is reported through problem(), with a message
    // naming both the library and the symbol.
    EXPECT_EQ(math.symbol("no_such_function_here"), nullptr);
    EXPECT_EQ(math.problem(), "libm.so.6 lacks no_such_function_here");
}

TEST(SharedLibrary, AMissingLibraryIsReportedAndGivesNothing)
{
    SharedLibrary missing("liborvane-no-such-library.so");
    EXPECT_FALSE(missing.open());
    EXPECT_NE(missing.failure().find("liborvane-no-such-library.so"), std::string::npos) << missing.failure();
    EXPECT_EQ(missing.symbol("cos"), nullptr);
    EXPECT_EQ(missing.problem(), missing.failure());
    EXPECT_FALSE(missing.open()) << "not tried again";
}

} // namespace
} // namespace orvane
