// Words the user corrected after an insertion, offered for the dictionary in
// the pill, and the pill's close button.

#include "app/dictation/DictationController.h"
#include "core/diagnostics/Log.h"

namespace orvane {

// Adds corrected words to the pill's learning question, and only while idle with no pending text.
// If a learning notice is already up, the new words merge into it; otherwise they show only over a
// hidden pill, anchored at the current focus.
void DictationController::suggestLearning(const std::vector<LearnedWord>& words)
{
    OverlayModel& model = overlay_.model();
    const bool showing = model.phase() == OverlayModel::Phase::notice && !model.learnWords().empty();
    if (state_ != State::idle || pending_->current())
        return;
    if (!showing) {
        if (model.phase() != OverlayModel::Phase::hidden)
            return;
        const FocusContext focus = deps_.focus ? deps_.focus() : FocusContext{};
        overlay_.setAnchor(focus, host_.settings().overlay.anchor);
    }
    // merge joins the words already offered with the new ones; both the question and the accept
    // button use this list.
    std::vector<LearnedWord> list = learning_.merge(model.learnWords(), words);
    model.setMessage(LearningSuggestions::question(list));
    model.setPendingText(std::nullopt);
    model.setCanInsert(false);
    model.setCanRetry(false);
    model.setLearnWords(std::move(list));
    overlay_.update(OverlayModel::Phase::notice);
    overlay_.hide(LearningSuggestions::showSeconds);
}

void DictationController::acceptLearned()
{
    OverlayModel& model = overlay_.model();
    // The words are copied out before the model's list is cleared, so a second press finds it
    // empty and returns.
    const std::vector<LearnedWord> words = model.learnWords();
    if (words.empty())
        return;
    host_.learn(words);
    learning_.accepted(words);
    model.setLearnWords({});
    Log::info("Добавлено в словарь после исправления: " + std::to_string(words.size()));
    showNotice("Запомнено", LearningSuggestions::rememberedSeconds);
}

// Pending text is dismissed first; otherwise a learning offer that is showing counts as declined
// before the pill hides.
void DictationController::dismiss()
{
    if (pending_->current()) {
        pending_->dismiss();
        return;
    }
    OverlayModel& model = overlay_.model();
    if (model.phase() == OverlayModel::Phase::notice && !model.learnWords().empty())
        learning_.declined(model.learnWords());
    overlay_.hide();
}

} // namespace orvane
