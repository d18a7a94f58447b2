/*
 * Answers the transcription step's model questions by asking the model manager on the UI thread.
 * Each method wraps its question in a lambda and passes it to onUI. onUI runs the lambda at once
 * when already on the UI thread. Otherwise it posts the lambda and blocks on a future until the
 * answer or the thrown exception comes back.
 */
#include "app/dictation/TranscriptionModels.h"

#include <future>
#include <type_traits>

namespace orvane {

namespace {

// Runs `question` on the UI thread and gives its answer (or rethrows what it threw).
template <typename Question>
auto onUI(MainThreadDispatcher& ui, Question question) -> std::invoke_result_t<Question>
{
    // Posting from the UI thread and then waiting on it would never finish, so the question runs
    // directly here.
    if (ui.isMainThread())
        return question();
    using Answer = std::invoke_result_t<Question>;
    // The promise is shared between this frame, which waits on its future, and the posted task,
    // which fulfils it.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    ui.post([promise, question = std::move(question)]() mutable {
        try {
            promise->set_value(question());
        } catch (...) {
            // The question's exception reaches the caller at answer.get().
            promise->set_exception(std::current_exception());
        }
    });
    return answer.get();
}

} // namespace

ManagedTranscriptionModels::ManagedTranscriptionModels(ModelManager& models, MainThreadDispatcher& ui)
    : models_(models)
    , ui_(ui)
{
}

ModelManager::Status ManagedTranscriptionModels::status(const std::string& id)
{
    // Capturing by reference is enough here, because onUI does not return until the lambda has
    // run.
    return onUI(ui_, [&] { return models_.status(id); });
}

bool ManagedTranscriptionModels::isPreparing(const std::string& id)
{
    return onUI(ui_, [&] { return models_.preparing().contains(id); });
}

std::optional<std::string> ManagedTranscriptionModels::readyAlternative(
    const std::string& to, const std::optional<std::string>& fallback)
{
    return onUI(ui_, [&] { return models_.readyAlternative(to, fallback); });
}

std::shared_ptr<TranscriptionEngine> ManagedTranscriptionModels::engine(
    const std::string& id, const AppSettings& settings)
{
    return onUI(ui_, [&] { return models_.engine(id, settings); });
}

std::optional<EngineInfo> ManagedTranscriptionModels::info(const std::string& id)
{
    return onUI(ui_, [&]() -> std::optional<EngineInfo> {
        // The row pointer belongs to the manager, so the row is copied here on the UI thread
        // before the answer crosses threads.
        if (const EngineInfo* row = models_.info(id))
            return *row;
        return std::nullopt;
    });
}

} // namespace orvane
