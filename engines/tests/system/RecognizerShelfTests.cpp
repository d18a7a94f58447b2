/*
 * Tests a factory made by RecognizerShelf::keeping, driven by counting recognisers that write into
 * per-locale logs owned by a Loader. The tests expect a locale's recogniser to be loaded once,
 * then taken back and given a fresh stream on each later use. While one is in use, a second user
 * gets a new load, and only one per locale is kept. An utterance left open is ended on return, a
 * recogniser whose process threw is freed instead of kept, and the kept ones are freed with the
 * factory.
 */
#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engines/system/RecognizerShelf.h"

namespace orvane {
namespace {

// A recogniser that remembers what was done to it; it fails on demand.
class CountingRecognizer final : public IncrementalRecognizer {
public:
    // Counters shared by every recogniser of one locale: the Loader counts loads, each recogniser
    // counts the rest, and failProcess makes process throw.
    struct Log {
        int loads = 0;
        int starts = 0;
        int ends = 0;
        int streams = 0;
        int freed = 0;
        bool failProcess = false;
    };

    explicit CountingRecognizer(Log& log)
        : log_(log)
    {
    }
    ~CountingRecognizer() override { ++log_.freed; }

    void start() override { ++log_.starts; }
    void process(std::span<const float>) override
    {
        if (log_.failProcess)
            throw std::runtime_error("decoder broke");
    }
    bool inSpeech() const override { return false; }
    std::string hypothesis() override { return "текст"; }
    void end() override { ++log_.ends; }
    void startStream() override { ++log_.streams; }

private:
    Log& log_;
};

struct Loader {
    // std::map keeps references to its values valid across insertions, so each recogniser's Log&
    // stays good for as long as the Loader lives.
    std::map<std::string, CountingRecognizer::Log> logs;

    RecognizerFactory factory()
    {
        return RecognizerShelf::keeping([this](const std::string& locale) {
            ++logs[locale].loads;
            return std::make_unique<CountingRecognizer>(logs[locale]);
        });
    }
};

// One whole utterance on a recogniser from the factory: 160 silent samples between start and end,
// then the fixed hypothesis.
void transcribe(const RecognizerFactory& factory, const std::string& locale)
{
    auto recognizer = factory(locale);
    recognizer->start();
    recognizer->process(std::vector<float>(160, 0.0f));
    recognizer->end();
    EXPECT_EQ(recognizer->hypothesis(), "текст");
}

} // namespace

TEST(RecognizerShelf, ALaterUseOfALocaleTakesTheLoadedRecogniser)
{
    Loader loader;
    const RecognizerFactory factory = loader.factory();
    for (int i = 0; i < 3; ++i)
        transcribe(factory, "ru_RU");
    transcribe(factory, "en_US");
    transcribe(factory, "en_US");
    EXPECT_EQ(loader.logs["ru_RU"].loads, 1);
    EXPECT_EQ(loader.logs["ru_RU"].starts, 3);
    // Of three ru_RU uses, the first gets the freshly loaded recogniser and the next two take the
    // kept one, each calling startStream: 2.
    EXPECT_EQ(loader.logs["ru_RU"].streams, 2) << "each later use begins a stream of its own";
    EXPECT_EQ(loader.logs["en_US"].loads, 1);
    EXPECT_EQ(loader.logs["ru_RU"].freed, 0);
}

TEST(RecognizerShelf, UsersAtTheSameTimeGetRecognisersOfTheirOwnAndOneIsKept)
{
    Loader loader;
    const RecognizerFactory factory = loader.factory();
    {
        auto first = factory("ru_RU");
        auto second = factory("ru_RU");
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(loader.logs["ru_RU"].loads, 2);
    }
    // Both users overlapped, so two were loaded; once both are back, one is kept and the other
    // freed, and the next use takes the kept one.
    EXPECT_EQ(loader.logs["ru_RU"].freed, 1);
    transcribe(factory, "ru_RU");
    EXPECT_EQ(loader.logs["ru_RU"].loads, 2);
}

TEST(RecognizerShelf, AnUtteranceLeftOpenIsEndedAndAFailedRecogniserIsDropped)
{
    Loader loader;
    const RecognizerFactory factory = loader.factory();
    {
        auto recognizer = factory("ru_RU");
        recognizer->start();
    }
    EXPECT_EQ(loader.logs["ru_RU"].ends, 1) << "ended before it went back on the shelf";
    EXPECT_EQ(loader.logs["ru_RU"].freed, 0);

    loader.logs["ru_RU"].failProcess = true;
    {
        // The kept recogniser comes back here (loads is still 1), and this time its process
        // throws.
        auto recognizer = factory("ru_RU");
        recognizer->start();
        EXPECT_THROW(recognizer->process(std::vector<float>(160, 0.0f)), std::runtime_error);
    }
    EXPECT_EQ(loader.logs["ru_RU"].freed, 1);
    loader.logs["ru_RU"].failProcess = false;
    transcribe(factory, "ru_RU");
    // The thrown recogniser was dropped, so this use needs a second load.
    EXPECT_EQ(loader.logs["ru_RU"].loads, 2);
}

TEST(RecognizerShelf, TheKeptRecognisersGoWithTheFactory)
{
    Loader loader;
    {
        const RecognizerFactory factory = loader.factory();
        transcribe(factory, "ru_RU");
        EXPECT_EQ(loader.logs["ru_RU"].freed, 0);
    }
    EXPECT_EQ(loader.logs["ru_RU"].freed, 1);
}

} // namespace orvane
