#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engines/common/LoadedModel.h"

using namespace orvane;

namespace {

// A load that waits until the test lets it end, so that other callers come
// while it runs.
struct HeldLoad {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    std::atomic<bool> fail{false};

    std::shared_ptr<int> operator()()
    {
        ++runs;
        released.wait();
        if (fail)
            throw std::runtime_error("broken file");
        return std::make_shared<int>(runs.load());
    }
};

TEST(LoadedModel, CallersThatComeDuringALoadShareIt)
{
    for (const bool fail : {false, true}) {
        LoadedModel<int> model;
        HeldLoad load;
        load.fail = fail;
        std::atomic<int> entered{0};
        std::vector<std::future<std::shared_ptr<int>>> callers;
        for (int i = 0; i < 6; ++i)
            callers.push_back(std::async(std::launch::async, [&] {
                ++entered;
                return model.load([&] { return load(); });
            }));
        // Every caller is in: the one load runs, the others wait on it.
        while (load.runs == 0 || entered < 6)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        load.release.set_value();
        for (auto& caller : callers) {
            if (fail) {
                EXPECT_THROW(caller.get(), std::runtime_error);
            } else {
                const auto loaded = caller.get();
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(loaded, model.get());
            }
        }
        // A caller held up before it reached the model may come after the
        // failure and try once more; callers that each loaded would be six.
        if (fail)
            EXPECT_LT(load.runs, 6);
        else
            EXPECT_EQ(load.runs, 1);
        EXPECT_EQ(model.get() == nullptr, fail);
    }
}

TEST(LoadedModel, AFailureIsTriedAgainAndADroppedModelIsLoadedAgain)
{
    LoadedModel<int> model;
    int runs = 0;
    EXPECT_THROW(model.load([&]() -> std::shared_ptr<int> {
        ++runs;
        throw std::runtime_error("missing");
    }),
        std::runtime_error);
    EXPECT_EQ(model.get(), nullptr);

    const auto first = model.load([&] { return std::make_shared<int>(++runs); });
    EXPECT_EQ(*first, 2);
    EXPECT_EQ(model.load([&] { return std::make_shared<int>(++runs); }), first) << "kept, not loaded again";

    model.reset();
    EXPECT_EQ(model.get(), nullptr);
    EXPECT_EQ(*model.load([&] { return std::make_shared<int>(++runs); }), 3);
}

} // namespace
