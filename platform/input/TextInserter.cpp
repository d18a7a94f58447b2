/*
 * Delivers finished text to the focused application. insert waits out a held keyboard grab, then
 * insertNow checks focus drift, secure fields, text-field presence and accessibility trust before
 * choosing accessibility insertion, a simulated paste or a plain copy. A paste writes the text as
 * a transient entry and posts the paste key. settlePaste then waits until the target has fetched
 * it, and finishPaste confirms the insertion by reading the field back before giving the user's
 * clipboard back. Every path ends in complete, which posts the outcome to the main queue; the Job
 * and Paste records carry state across the timers.
 */
#include "platform/input/TextInserter.h"

#include <algorithm>
#include <memory>

#include "core/common/CoreLog.h"
#include "core/common/TextServices.h"
#include "core/queries/SettingsQueries.h"
#include "core/settings/Hotkey.h"
#include "platform/input/AppIDs.h"

namespace orvane {

namespace {

const char* const passwordReason = "Поле пароля — текст только скопирован";
const char* const noKeysReason = "Не удалось нажать клавиши — текст скопирован";
const char* const unconfirmedReason = "Вставка не подтвердилась — текст скопирован";

// Counts overlapping hits, since each search resumes one character past the last: "aa" in "aaa"
// counts 2.
std::size_t occurrences(std::string_view haystack, std::string_view needle)
{
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

} // namespace

// element is set only when before holds the field's text, so finishPaste may dereference before
// whenever element is set.
struct TextInserter::Paste {
    std::string text;
    InsertionOptions options;
    Done done;
    ElementRef element;                // the field, when its text can be read back
    std::optional<std::string> before; // its text before the paste
    std::optional<Clipboard::Snapshot> snapshot;
    std::uint64_t changeCount = 0; // right after our write
};

TextInserter::TextInserter(FocusReader& focus, Accessibility& accessibility, Clipboard& clipboard, KeySender& keys,
    Scheduler& mainQueue, Reporter reporter)
    : focus_(focus)
    , accessibility_(accessibility)
    , clipboard_(clipboard)
    , keys_(keys)
    , mainQueue_(mainQueue)
    , reporter_(std::move(reporter))
{
}

// An app override replaces the method, restore delay and Enter setting, but restoreClipboard and
// addSpaceAfter always come from the global settings. An insertAndSend mode turns Enter on when
// nothing else did.
InsertionOptions TextInserter::options(
    const AppSettings& settings, const std::optional<std::string>& bundleID, const Mode* mode)
{
    InsertionOptions out;
    const std::optional<AppInsertionOverride> override = SettingsQueries::override(settings, bundleID);
    if (override) {
        out.method = override->method;
        out.restoreDelayMs = override->restoreDelayMs;
        out.pressEnter = override->pressEnterAfter;
    } else {
        out.method = settings.insertion.method;
        out.restoreDelayMs = settings.insertion.restoreDelayMs;
    }
    out.restoreClipboard = settings.insertion.restoreClipboard;
    out.addSpaceAfter = settings.insertion.addSpaceAfter;
    if (!out.pressEnter && mode)
        out.pressEnter = mode->outputKind() == Mode::Output::insertAndSend;
    out.replaceSelection = mode && mode->outputKind() == Mode::Output::replaceSelection;
    out.pasteWithShift = bundleID && AppIDs::pastesWithShift(*bundleID);
    return out;
}

// Counts graphemes, not bytes. A 400 ms delay with 2,000 characters gives 400 + 200 = 600 ms. With
// 10,000 characters the extra is capped at 600, giving 1,000 ms. A 0 ms delay with 50 characters
// gives 5, raised to the 150 ms floor.
std::int64_t TextInserter::restoreWaitMs(std::int64_t restoreDelayMs, std::string_view text)
{
    const auto characters = static_cast<std::int64_t>(TextServices::graphemeCount(text));
    return std::max<std::int64_t>(150, restoreDelayMs + std::min<std::int64_t>(characters / 10, 600));
}

// Posting rather than calling keeps done from ever running inside insert; an empty done drops the
// outcome.
void TextInserter::complete(Done done, InsertionOutcome outcome)
{
    if (done)
        mainQueue_.post([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

struct TextInserter::Job {
    std::string text;
    std::optional<FocusContext> context;
    InsertionOptions options;
    bool verifyFocus = false;
    Done done;
    bool started = false;
};

void TextInserter::insert(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
    bool verifyFocus, Done done)
{
    // With no hold attached, or the grab already released, the focus is read now and the insertion
    // proceeds at once.
    if (!hold_ || !hold_->held())
        return insertNow(std::move(text), context, options, verifyFocus, std::move(done), focus_.capture(true, true));

    auto job = std::make_shared<Job>(Job{std::move(text), context, options, verifyFocus, std::move(done)});
    // go is given both to the grabWaitSeconds timer and to whenFree. started lets only the first
    // of them start the insertion, which is posted to run on the main queue.
    auto go = [this, job] {
        if (job->started)
            return;
        job->started = true;
        mainQueue_.post([this, job] { insertAfterGrab(job, 0); });
    };
    mainQueue_.after(grabWaitSeconds, go);
    hold_->whenFree(go);
}

// The grab has ended: the application takes its focus back when it has
// handled the news, a moment later.
void TextInserter::insertAfterGrab(std::shared_ptr<Job> job, double waited)
{
    FocusContext current = focus_.capture(true, true);
    // An application element with no focused element means focus has not come back yet. This polls
    // every pollSeconds until focusReturnSeconds have passed, then inserts with whatever focus it
    // found.
    if (current.appElement && !current.focusedElement && waited < focusReturnSeconds) {
        mainQueue_.after(pollSeconds, [this, job, waited] { insertAfterGrab(job, waited + pollSeconds); });
        return;
    }
    insertNow(std::move(job->text), job->context, job->options, job->verifyFocus, std::move(job->done), current);
}

void TextInserter::insertNow(std::string text, const std::optional<FocusContext>& context,
    const InsertionOptions& options, bool verifyFocus, Done done, const FocusContext& current)
{
    // The space is added before the empty check, so an empty text with addSpaceAfter inserts a
    // single space.
    if (options.addSpaceAfter && !options.replaceSelection)
        text += " ";
    if (text.empty())
        return complete(std::move(done), InsertionOutcome::failed("Пустой текст"));

    bool leftTextField = false;
    // A drift to another application or window refuses outright. Any other drift only marks that
    // the caret left the field, which copyOnly ignores below.
    if (verifyFocus && context) {
        if (const std::optional<FocusContext::Drift> drift = context->drift(current)) {
            if (*drift == FocusContext::Drift::appChanged)
                return complete(std::move(done), InsertionOutcome::focusMoved("Ты переключился в другое приложение"));
            if (*drift == FocusContext::Drift::windowChanged)
                return complete(std::move(done), InsertionOutcome::focusMoved("Ты переключился в другое окно"));
            leftTextField = true;
        }
    }

    // Checked before the method, so even copyOnly takes the password path with its timed restore.
    if (current.isSecureField) {
        copyForPasswordField(text);
        return complete(std::move(done), InsertionOutcome::copied(passwordReason));
    }

    if (options.method != InsertionMethod::copyOnly) {
        if (current.appElement && !current.focusedElement)
            return complete(std::move(done), InsertionOutcome::notInTextField("Курсор не в текстовом поле"));
        if (current.bundleID == AppIDs::fileManager && !current.isTextInput)
            return complete(std::move(done), InsertionOutcome::notInTextField("Курсор не в текстовом поле"));
        if (leftTextField)
            return complete(std::move(done), InsertionOutcome::notInTextField("Курсор ушёл из текстового поля"));
    }

    // Without trust, no keys or element calls are tried, and the text becomes an ordinary,
    // non-transient clipboard entry.
    if (!accessibility_.isTrusted()) {
        if (reporter_)
            reporter_("Вставка: нет Универсального доступа — текст только скопирован", "insert-no-accessibility");
        clipboard_.writeText(text);
        return complete(std::move(done), InsertionOutcome::copied("Нет Универсального доступа — текст скопирован"));
    }

    switch (options.method) {
    case InsertionMethod::copyOnly:
        clipboard_.writeText(text);
        return complete(std::move(done), InsertionOutcome::copied("Скопировано в буфер обмена"));
    case InsertionMethod::accessibility:
        if (current.focusedElement && current.focusedElement->insertAtCaret(text))
            return finish(options, std::move(done));
        CoreLog::info("AX-вставка не сработала — пробую через буфер");
        return paste(std::move(text), current, options, std::move(done));
    case InsertionMethod::paste: return paste(std::move(text), current, options, std::move(done));
    }
}

// The text may be a password: it goes to the clipboard marked transient, and
// the user's own clipboard comes back once it has been there long enough to
// be pasted by hand (unless something else was copied meanwhile).
void TextInserter::copyForPasswordField(const std::string& text)
{
    // The restore runs only if the change count is still the one from this write, so anything
    // copied meanwhile is kept.
    auto snapshot = std::make_shared<Clipboard::Snapshot>(clipboard_.snapshot());
    const std::uint64_t written = clipboard_.writeTransient(text);
    mainQueue_.after(passwordClipboardSeconds, [this, snapshot, written] {
        if (clipboard_.changeCount() == written)
            clipboard_.restore(*snapshot);
    });
}

void TextInserter::paste(std::string text, const FocusContext& current, const InsertionOptions& options, Done done)
{
    if (!keys_.canPost()) {
        clipboard_.writeText(text);
        return complete(std::move(done), InsertionOutcome::copied(noKeysReason));
    }
    auto job = std::make_shared<Paste>();
    job->text = std::move(text);
    job->options = options;
    job->done = std::move(done);
    // The field is read before the write so finishPaste can compare counts. Secure fields are
    // never read, and an unreadable field leaves element empty, which falls back to the fetch
    // check.
    if (current.focusedElement && !current.isSecureField) {
        job->before = current.focusedElement->text();
        if (job->before)
            job->element = current.focusedElement;
    }
    if (options.restoreClipboard)
        job->snapshot = clipboard_.snapshot();
    job->changeCount = clipboard_.writeTransient(job->text);

    mainQueue_.after(beforePasteSeconds, [this, job] {
        const std::uint64_t modifiers
            = (HotkeyModifiers::control | (job->options.pasteWithShift ? HotkeyModifiers::shift : HotkeyModifiers{}))
                  .rawValue;
        if (!keys_.post(vKey, modifiers))
            return complete(std::move(job->done), InsertionOutcome::copied(noKeysReason));
        // Restoring before the target has fetched the text would paste the
        // old contents: the full wait is kept, then the fetch is awaited.
        const double wait = job->snapshot ? restoreWaitMs(job->options.restoreDelayMs, job->text) / 1000.0 : 0.15;
        mainQueue_.after(wait, [this, job] { settlePaste(job, 0); });
    });
}

void TextInserter::settlePaste(std::shared_ptr<Paste> job, double waited)
{
    // While our entry is current and unfetched, this polls until fetchGraceSeconds. Once it is
    // fetched, afterFetchSeconds more pass. If another write replaced it, or the grace ran out, it
    // finishes at once.
    const bool ours = clipboard_.changeCount() == job->changeCount;
    if (ours && !clipboard_.wasFetched() && waited < fetchGraceSeconds) {
        mainQueue_.after(pollSeconds, [this, job, waited] { settlePaste(job, waited + pollSeconds); });
        return;
    }
    if (ours && clipboard_.wasFetched()) {
        mainQueue_.after(afterFetchSeconds, [this, job] { finishPaste(job); });
        return;
    }
    finishPaste(job);
}

void TextInserter::finishPaste(std::shared_ptr<Paste> job)
{
    const bool ours = clipboard_.changeCount() == job->changeCount;
    const bool fetched = clipboard_.wasFetched();
    std::optional<bool> present;
    if (job->element) {
        if (std::optional<std::string> after = job->element->text())
            present = occurrences(*after, job->text) > occurrences(*job->before, job->text);
    }
    // With no readback, a fetch counts as success, and so does a clipboard that something else has
    // since changed.
    const bool inserted = present.value_or(fetched || !ours);
    if (!inserted) {
        // The text stays on the clipboard, so a late paste still pastes it
        // and never the old contents.
        CoreLog::warn("Вставка через буфер не подтвердилась — текст оставлен в буфере обмена");
        return complete(std::move(job->done), InsertionOutcome::copied(unconfirmedReason));
    }
    // Only our own entry is overwritten, so a copy made meanwhile survives.
    if (job->snapshot && ours)
        clipboard_.restore(*job->snapshot);
    finish(job->options, std::move(job->done));
}

void TextInserter::finish(const InsertionOptions& options, Done done)
{
    if (!options.pressEnter)
        return complete(std::move(done), InsertionOutcome::inserted());
    // Enter follows after beforeEnterSeconds; its post result is not checked, and the outcome is
    // inserted either way.
    mainQueue_.after(beforeEnterSeconds, [this, done = std::move(done)]() mutable {
        keys_.post(returnKey, 0);
        complete(std::move(done), InsertionOutcome::inserted());
    });
}

} // namespace orvane
