/*
 * Caches loaded recognisers per locale behind a factory. The factory from keeping() first takes an
 * idle recogniser of the locale from the shared Shelf and restarts its stream; if there is none,
 * it loads one. Either way it hands out a Borrowed wrapper. When the wrapper is destroyed, it ends
 * any open utterance and puts the inner recogniser back, unless a call on it threw or the shelf is
 * gone.
 */
#include "engines/system/RecognizerShelf.h"

#include <map>
#include <mutex>
#include <utility>

namespace orvane::RecognizerShelf {

namespace {

struct Shelf {
    std::mutex mutex;
    // Holds at most one idle recogniser per locale; a recogniser in use is not in the map.
    std::map<std::string, std::unique_ptr<IncrementalRecognizer>> idle;
};

// A recogniser taken from the shelf, put back when let go.
class Borrowed final : public IncrementalRecognizer {
public:
    Borrowed(std::unique_ptr<IncrementalRecognizer> inner, std::weak_ptr<Shelf> shelf, std::string locale)
        : inner_(std::move(inner))
        , shelf_(std::move(shelf))
        , locale_(std::move(locale))
    {
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    ~Borrowed() override
    {
        // A recogniser whose call threw is destroyed with the wrapper instead of being reused.
        if (broken_)
            return;
        try {
            if (inUtterance_)
                inner_->end();
        } catch (...) {
            // If ending the open utterance fails, the recogniser is dropped as well.
            return;
        }
        if (auto shelf = shelf_.lock()) {
            std::lock_guard lock(shelf->mutex);
            // try_emplace leaves inner_ untouched when the locale already has an idle recogniser,
            // so this one is then destroyed with the wrapper.
            shelf->idle.try_emplace(locale_, std::move(inner_));
        }
    }

    void start() override
    {
        guarded([&] { inner_->start(); });
        inUtterance_ = true;
    }
    void process(std::span<const float> samples) override { guarded([&] { inner_->process(samples); }); }
    // Not guarded: the method is const and cannot set broken_.
    bool inSpeech() const override { return inner_->inSpeech(); }
    std::string hypothesis() override
    {
        std::string text;
        guarded([&] { text = inner_->hypothesis(); });
        return text;
    }
    void end() override
    {
        guarded([&] { inner_->end(); });
        inUtterance_ = false;
    }

private:
    template <typename Work>
    void guarded(Work&& work)
    {
        try {
            work();
        } catch (...) {
            broken_ = true;
            throw;
        }
    }

    std::unique_ptr<IncrementalRecognizer> inner_;
    std::weak_ptr<Shelf> shelf_;
    std::string locale_;
    bool inUtterance_ = false;
    bool broken_ = false;
};

} // namespace

RecognizerFactory keeping(RecognizerFactory load)
{
    auto shelf = std::make_shared<Shelf>();
    return [shelf, load = std::move(load)](const std::string& locale) -> std::unique_ptr<IncrementalRecognizer> {
        std::unique_ptr<IncrementalRecognizer> recognizer;
        {
            std::lock_guard lock(shelf->mutex);
            // The recogniser is taken off the map under the lock, so two users of one locale never
            // share one; the second user loads its own.
            if (auto kept = shelf->idle.find(locale); kept != shelf->idle.end()) {
                recognizer = std::move(kept->second);
                shelf->idle.erase(kept);
            }
        }
        if (recognizer) {
            try {
                // Runs outside the lock. A reused recogniser starts a new stream so the last
                // recording's state is not carried over.
                recognizer->startStream();
            } catch (...) {
                recognizer.reset(); // loaded anew below
            }
        }
        if (!recognizer)
            recognizer = load(locale);
        return std::make_unique<Borrowed>(std::move(recognizer), shelf, locale);
    };
}

} // namespace orvane::RecognizerShelf
