#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/history/HugePageAllocator.h"

using namespace orvane;

// A vector grows from a few bytes through blocks of their own mapping and
// back, keeping every value; each block goes back the way it came (the
// sanitizer and the kernel would object otherwise).
TEST(HugePageAllocator, HoldsSmallAndMappedBlocksAlike)
{
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> values;
    const std::size_t mapped = HugePageAllocator<std::uint64_t>::mappedFrom / sizeof(std::uint64_t);
    for (std::uint64_t i = 0; i < 3 * mapped; ++i) {
        values.push_back(i * 7);
        if (i == 10 || i == mapped - 1 || i == mapped || i == 3 * mapped - 1) {
            std::vector<std::uint64_t> expected(i + 1);
            for (std::uint64_t k = 0; k <= i; ++k)
                expected[k] = k * 7;
            ASSERT_TRUE(std::equal(values.begin(), values.end(), expected.begin(), expected.end())) << i;
        }
    }
    values.resize(5);
    values.shrink_to_fit();
    EXPECT_EQ(values, (std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>{0, 7, 14, 21, 28}));

    HugePageAllocator<std::uint64_t> allocator;
    EXPECT_THROW(static_cast<void>(allocator.allocate(static_cast<std::size_t>(-1) / 4)), std::bad_array_new_length);
}
