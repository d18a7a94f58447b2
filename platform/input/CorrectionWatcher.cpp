/*
 * Watches a text field after an insertion to learn the words the user corrects there. watch()
 * stores the field, the application and the callback in a Watch and schedules begin() after a
 * delay. begin() reads the field, locates the insertion and starts polling. poll() re-reads the
 * field at each interval and follows how the inserted span is edited; it calls offer() after a
 * pause, or end() on focus loss, unreadable text, a change around the insertion or the deadline.
 * offer() hands the chosen words to the found callback. There is at most one Watch and one pending
 * timer at a time, both driven by the main queue.
 */
#include "platform/input/CorrectionWatcher.h"

#include "core/common/CoreLog.h"
#include "core/common/TextServices.h"
#include "core/text/CorrectionLearning.h"

namespace orvane {

namespace {

// Logged when the field's text cannot be read or the insertion cannot be found, and when a watch
// is stopped before its first read.
constexpr std::string_view notWatchedLine = "Исправления после вставки не отслеживаются: текст поля не читается";

std::string number(std::int64_t n)
{
    return std::to_string(n);
}

std::string orNone(const std::optional<std::int64_t>& n)
{
    // Logs a placeholder word instead of a number when the value is absent.
    return n ? number(*n) : "нет";
}

std::string utf16Length(const std::string& text)
{
    // Lengths are logged in UTF-16 code units, not bytes.
    return number(static_cast<std::int64_t>(TextServices::utf16Length(text)));
}

} // namespace

// State of one watch: before is the field text at begin(), offset is where the insertion starts in
// it, lastSpan is the insertion's latest edited form, changedAt is the uptime of its last change
// and deadline is the uptime when watching ends. deadline stays 0 until begin() succeeds.
struct CorrectionWatcher::Watch {
    ElementRef element;
    ElementRef application;
    std::string inserted;
    // Lower-case words already known; offer() adds each word it passes on and hands the set to
    // located() on every call.
    std::unordered_set<std::string> known;
    Found found;
    std::string before;
    std::int64_t offset = 0;
    std::string lastSpan;
    double changedAt = 0;
    bool pauseLogged = false;
    double deadline = 0;
};

CorrectionWatcher::CorrectionWatcher(Scheduler& mainQueue)
    : mainQueue_(mainQueue)
{
}

CorrectionWatcher::~CorrectionWatcher()
{
    // The scheduled callbacks capture this, so a pending timer must be cancelled before the
    // watcher is destroyed.
    if (timer_)
        mainQueue_.cancel(*timer_);
}

void CorrectionWatcher::watch(
    std::string inserted, const FocusContext& context, std::unordered_set<std::string> known, Found found)
{
    // A new watch always ends the previous one first, even when the new context is then rejected.
    stop();
    // Secure fields and contexts without a focused element or an application element are not
    // watched.
    if (!context.focusedElement || !context.appElement || context.isSecureField)
        return;
    watch_ = std::make_unique<Watch>();
    watch_->element = context.focusedElement;
    watch_->application = context.appElement;
    watch_->inserted = std::move(inserted);
    watch_->known = std::move(known);
    watch_->found = std::move(found);
    timer_ = mainQueue_.after(startDelaySeconds, [this] { begin(); });
}

void CorrectionWatcher::stop()
{
    if (!watch_)
        return;
    // Before its first read the field was never watched.
    const bool started = watch_->deadline > 0;
    if (timer_)
        mainQueue_.cancel(*timer_);
    timer_.reset();
    watch_.reset();
    // The message depends on whether begin() had already read the field.
    CoreLog::info(started ? "DEBUG learn: остановлено новой диктовкой" : notWatchedLine);
}

std::optional<std::int64_t> CorrectionWatcher::caret(Watch& w)
{
    // The caret is the start of the selection; when no selection is readable, there is no caret.
    if (std::optional<TextSpan> selection = w.element->selection())
        return selection->start;
    return std::nullopt;
}

void CorrectionWatcher::begin()
{
    // The timer that called begin() has fired, so its handle is dropped first; stop() would
    // otherwise cancel a spent timer.
    timer_.reset();
    Watch& w = *watch_;
    const std::optional<std::string> value = w.element->text();
    const std::optional<std::int64_t> offset
        = value ? CorrectionLearning::insertionOffset(*value, w.inserted) : std::nullopt;
    // Unreadable text, or an insertion that cannot be located in it, ends the watch without an
    // offer.
    if (!offset) {
        CoreLog::info(notWatchedLine);
        watch_.reset();
        return;
    }
    w.before = *value;
    w.offset = *offset;
    w.lastSpan = w.inserted;
    w.changedAt = mainQueue_.clock().uptime();
    // The watch lasts watchSeconds from this first read, however many edits follow.
    w.deadline = w.changedAt + watchSeconds;
    w.pauseLogged = false;
    CoreLog::info("DEBUG learn: старт · поле " + utf16Length(w.before) + " · вставлено " + utf16Length(w.inserted)
        + " с позиции " + number(w.offset) + " · курсор " + orNone(caret(w)));
    timer_ = mainQueue_.after(pollSeconds, [this] { poll(); });
}

void CorrectionWatcher::poll()
{
    timer_.reset();
    Watch& w = *watch_;
    const double now = mainQueue_.clock().uptime();

    const ElementRef focused = w.application->focusedElement();
    if (!focused) {
        CoreLog::info("DEBUG learn: конец · фокус не читается");
        return end(true);
    }
    // Pointer equality is tried first; isSame catches different references to the same field.
    if (focused != w.element && !focused->isSame(*w.element)) {
        CoreLog::info("DEBUG learn: конец · фокус ушёл");
        return end(true);
    }
    const std::optional<std::string> value = w.element->text();
    if (!value) {
        CoreLog::info("DEBUG learn: конец · поле не читается");
        return end(true);
    }
    // No span means the field changed outside the inserted text, which ends the watch with an
    // offer of everything.
    const std::optional<std::string> span = CorrectionLearning::editedInsertion(w.before, w.inserted, *value);
    if (!span) {
        CoreLog::info("DEBUG learn: конец · поле изменилось вокруг вставки (поле " + utf16Length(*value) + ")");
        return end(true);
    }
    // Every edit restarts the pause clock and allows the pause summary to be logged once more.
    if (*span != w.lastSpan) {
        const std::optional<std::int64_t> at = caret(w);
        CoreLog::info("DEBUG learn: правка · вставка теперь " + utf16Length(*span) + " · курсор "
            + orNone(at ? std::optional<std::int64_t>(*at - w.offset) : std::nullopt));
        w.lastSpan = *span;
        w.changedAt = now;
        w.pauseLogged = false;
    } else if (now - w.changedAt >= pauseSeconds) {
        offer(w, false);
        if (watch_.get() != &w)
            return; // the callback started another watch or stopped this one
    }
    // A reached deadline ends the watch with a final offer of all candidates.
    if (mainQueue_.clock().uptime() >= w.deadline)
        return end(true);
    timer_ = mainQueue_.after(pollSeconds, [this] { poll(); });
}

void CorrectionWatcher::end(bool withOffer)
{
    std::unique_ptr<Watch> finished = std::move(watch_); // the callback may start another watch
    // The offer runs on the moved-out Watch, so watch_ is already empty and a watch started by the
    // callback is left untouched.
    if (withOffer)
        offer(*finished, true);
}

void CorrectionWatcher::offer(Watch& w, bool all)
{
    std::optional<std::int64_t> caretInside;
    // The caret is made relative to the insertion: a caret at 15 with offset 10 gives 5. The final
    // offer ignores the caret.
    if (!all)
        if (std::optional<std::int64_t> at = caret(w))
            caretInside = *at - w.offset;

    const std::vector<CorrectionLearning::Located> candidates
        = CorrectionLearning::located(w.inserted, w.lastSpan, w.known);
    // The summary is logged once per pause, and always for the final offer.
    if (all || !w.pauseLogged) {
        w.pauseLogged = true;
        std::string places = "[";
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            places += (i ? ", \"" : "\"") + number(candidates[i].range.start) + "-" + number(candidates[i].range.end)
                + "\"";
        }
        places += "]";
        CoreLog::info("DEBUG learn: тишина · курсор (от начала вставки) " + orNone(caretInside) + " · кандидатов "
            + number(static_cast<std::int64_t>(candidates.size())) + " · места " + places
            + " · всё: " + (all ? "true" : "false"));
    }

    std::vector<LearnedWord> selected;
    for (const CorrectionLearning::Located& candidate : candidates) {
        // A candidate is held back only when the caret lies inside its range, ends included: caret
        // 5 holds back 3-5 but takes 6-9. With no caret, or on the final offer, every candidate is
        // taken.
        const bool take
            = all || !caretInside || *caretInside < candidate.range.start || *caretInside > candidate.range.end;
        if (take)
            selected.push_back(candidate.word);
    }
    if (selected.empty())
        return;
    // Words are lowered before they join known.
    for (const LearnedWord& word : selected)
        w.known.insert(TextServices::lowercased(word.written));
    CoreLog::info("Исправления после вставки: предложено слов для словаря — "
        + number(static_cast<std::int64_t>(selected.size())));
    Found found = w.found; // the callback may start a new watch
    found(std::move(selected));
}

} // namespace orvane
