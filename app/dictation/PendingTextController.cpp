/*
 * Keeps one pending item on the pill's overlay model, plus a stack of items pushed aside, and acts
 * on the pill's buttons. show and the delayed bring-back path render an item into the model.
 * insert, copy and dismiss act on the current item, and insert finishes later in finishInsert.
 * Every model write the controller makes runs inside a Writing guard, so the observer added in the
 * constructor reacts only to changes made by others, and parks the item when they replace its text
 * or phase. Delayed callbacks reach the controller through a weak pointer to self_, and they do
 * nothing once it is gone or nulled.
 */
#include "app/dictation/PendingTextController.h"

#include <algorithm>

namespace orvane {

// Marks the model changes the controller makes itself, which its observer ignores.
class PendingTextController::Writing {
public:
    // A counter rather than a flag, so overlapping guards keep modelChanged silent until the last
    // one ends.
    explicit Writing(PendingTextController& owner)
        : owner_(owner)
    {
        ++owner_.writing_;
    }
    ~Writing() { --owner_.writing_; }
    // A copy would decrement the counter twice for one increment.
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    PendingTextController& owner_;
};

// self_ holds a pointer to this object; callbacks keep only weak copies of it, so none of them
// owns the controller.
PendingTextController::PendingTextController(Host host, OverlayPresenting& overlay, TextInserting& inserter,
    Clipboard& clipboard, std::function<FocusContext()> focus, Scheduler& main)
    : host_(std::move(host))
    , overlay_(overlay)
    , inserter_(inserter)
    , clipboard_(clipboard)
    , focus_(std::move(focus))
    , main_(main)
    , self_(std::make_shared<PendingTextController*>(this))
{
    // Only didChange notifications reach modelChanged; every other Change kind is dropped.
    observer_ = overlay_.model().addObserver([this](OverlayModel::Field field, OverlayModel::Change change) {
        if (change == OverlayModel::Change::didChange)
            modelChanged(field);
    });
}

PendingTextController::~PendingTextController()
{
    // The observer lambda captures this raw, so it is removed before the object goes. Nulling
    // *self_ makes any callback that locks self_ afterwards see null and return.
    overlay_.model().removeObserver(observer_);
    *self_ = nullptr;
}

void PendingTextController::show(Item item, bool alert)
{
    // An item equal to the current one is rendered again without being pushed, so showing the same
    // item twice leaves one copy, not a duplicate on the stack.
    if (current_ && *current_ != item)
        waiting_.push_back(*current_);
    current_ = item;
    // A newly shown item must get past the not-in-text-field warning again.
    insistedOn_.reset();
    render(item);
    // The sound plays only when both callbacks are set and sounds are on.
    if (alert && host_.playSound && host_.settings && host_.settings().general.playSounds)
        host_.playSound("Basso", 0.35f);
}

void PendingTextController::suspend()
{
    park();
}

void PendingTextController::insert()
{
    if (!current_)
        return;
    // A second press while this item is being inserted would insert it twice.
    if (std::find(inserting_.begin(), inserting_.end(), *current_) != inserting_.end())
        return;
    // Without a focus callback, a default-constructed snapshot is used.
    const FocusContext snapshot = focus_ ? focus_() : FocusContext{};
    // The first Insert on an item, when the focus is in an application but not in a text input,
    // only shows a message and shakes the pill, and remembers the item in insistedOn_. A second
    // Insert on the same item goes ahead anyway.
    if (snapshot.appElement && !snapshot.isTextInput && insistedOn_ != current_) {
        insistedOn_ = current_;
        // The message and shake writes are the controller's own, so modelChanged must not react to
        // them.
        const Writing writing(*this);
        OverlayModel& model = overlay_.model();
        model.setMessage(notInTextField);
        model.setShakes(model.shakes() + 1);
        return;
    }
    insistedOn_.reset();
    const Item item = *current_;
    // The item is copied, not referenced, because current_ may change before the insertion calls
    // back.
    inserting_.push_back(item);
    const AppSettings settings = host_.settings ? host_.settings() : AppSettings{};
    const InsertionOptions options = TextInserter::options(settings, snapshot.bundleID, nullptr);
    std::weak_ptr<PendingTextController*> weak = self_;
    inserter_.insert(item.text, snapshot, options, false, [weak, item, snapshot](InsertionOutcome outcome) {
        if (auto self = weak.lock(); self && *self)
            (*self)->finishInsert(item, snapshot, outcome);
    });
}

void PendingTextController::finishInsert(
    const Item& item, const FocusContext& snapshot, const InsertionOutcome& outcome)
{
    // Only the first equal entry is removed, since insert adds one entry per run.
    if (auto it = std::find(inserting_.begin(), inserting_.end(), item); it != inserting_.end())
        inserting_.erase(it);
    // Meanwhile the item may have been replaced, copied, dismissed or parked. In that case the
    // pill is not touched.
    const bool stillCurrent = current_ == item;
    // On failure, the item stays current and on the stack; only the message changes, and only if
    // the card still shows it.
    if (outcome.kind != InsertionOutcome::Kind::inserted) {
        if (stillCurrent) {
            const Writing writing(*this);
            overlay_.model().setMessage(outcome.reason);
        }
        return;
    }
    // Removes every equal copy from the stack. park can push the same item more than once, and
    // none of those copies may come back after the text went in.
    std::erase(waiting_, item);
    if (stillCurrent) {
        current_.reset();
        shownPhase_.reset();
    }
    if (onInserted)
        onInserted(item.text);
    if (item.recordID && host_.markInserted)
        host_.markInserted(*item.recordID, snapshot.appName, snapshot.bundleID);
    // The pill is hidden only when the item is still current and the dictation controller is idle,
    // or when no isIdle is set.
    if (stillCurrent && (!isIdle || isIdle())) {
        {
            // Any model change that hide() makes falls under the guard. As a result, modelChanged
            // does not schedule its own bring-back on top of the one below.
            const Writing writing(*this);
            OverlayModel& model = overlay_.model();
            model.setPendingText(std::nullopt);
            model.setCanInsert(false);
            overlay_.hide();
        }
        // Does nothing when the stack is empty.
        bringBackLater(afterInsertSeconds);
    }
}

void PendingTextController::copy()
{
    if (!current_)
        return;
    clipboard_.writeText(current_->text);
    // Copy drops the item instead of parking it.
    current_.reset();
    insistedOn_.reset();
    shownPhase_.reset();
    const Writing writing(*this);
    OverlayModel& model = overlay_.model();
    model.setPendingText(std::nullopt);
    model.setCanInsert(false);
    model.setMessage(copiedText);
    // The hide is delayed by copiedHideSeconds (1 s), so the copied message stays on screen for
    // that long.
    overlay_.hide(copiedHideSeconds);
}

void PendingTextController::dismiss()
{
    // Unlike suspend, the item is dropped, not pushed onto the stack.
    current_.reset();
    insistedOn_.reset();
    shownPhase_.reset();
    {
        const Writing writing(*this);
        overlay_.hide();
    }
    bringBackLater(afterDismissSeconds);
}

void PendingTextController::bringBackLater(double seconds)
{
    if (waiting_.empty())
        return;
    std::weak_ptr<PendingTextController*> weak = self_;
    // Every condition is checked again when the delay ends, because a new item, a dictation or a
    // visible pill may have appeared meanwhile.
    main_.after(seconds, [weak] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        PendingTextController& c = **self;
        if (c.current_ || c.waiting_.empty() || (c.isIdle && !c.isIdle())
            || c.overlay_.model().phase() != OverlayModel::Phase::hidden)
            return;
        // The stack is last in, first out.
        Item item = c.waiting_.back();
        c.waiting_.pop_back();
        c.current_ = item;
        c.insistedOn_.reset();
        // The prefix goes only on the rendered copy. current_ keeps the plain message, so it still
        // equals the stored item, and a later bring-back never doubles the prefix.
        item.message = broughtBackPrefix + item.message;
        c.render(item);
    });
}

void PendingTextController::render(const Item& item)
{
    const OverlayModel::Phase phase = item.isError ? OverlayModel::Phase::error : OverlayModel::Phase::notice;
    const Writing writing(*this);
    OverlayModel& model = overlay_.model();
    model.setMessage(item.message);
    model.setPendingText(item.text);
    // Retry, learned words and the Insert flag are reset, so nothing left from a dictation card
    // shows with the item.
    model.setCanRetry(false);
    model.setCanInsert(true);
    model.setLearnWords({});
    overlay_.update(phase);
    // Recorded after update, so modelChanged compares later phase changes against this one.
    shownPhase_ = phase;
}

void PendingTextController::park()
{
    // Pushes even when an equal item is already waiting; finishInsert erases every copy.
    if (current_)
        waiting_.push_back(*current_);
    current_.reset();
    insistedOn_.reset();
    shownPhase_.reset();
}

void PendingTextController::modelChanged(OverlayModel::Field field)
{
    // Writes made under a Writing guard are ignored.
    if (writing_ > 0)
        return;
    const OverlayModel& model = overlay_.model();
    if (field == OverlayModel::Field::pendingText) {
        // Someone else took the card over: the item waits instead of vanishing.
        if (current_ && model.pendingText() != current_->text)
            park();
    } else if (field == OverlayModel::Field::phase) {
        // A phase other than the one the item was rendered in means something else now shows on
        // the pill.
        if (current_ && shownPhase_ && model.phase() != *shownPhase_)
            park();
        // Runs after a possible park, so the same hide that parked the item can also schedule its
        // return 0.5 s later.
        if (model.phase() == OverlayModel::Phase::hidden && !current_ && !waiting_.empty())
            bringBackLater(afterHideSeconds);
    }
}

} // namespace orvane
