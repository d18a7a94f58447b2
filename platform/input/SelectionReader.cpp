/*
 * Reads the selected text of the focused element. It takes the accessibility selection when that
 * is not blank; otherwise it posts a copy keystroke and polls the clipboard's change count. A
 * CopyJob shared by the timer closures keeps the saved clipboard, the starting count and the time
 * waited. After the timeout, done gets none, and a second watch keeps checking so that a late copy
 * still gets the old clipboard put back.
 */
#include "platform/input/SelectionReader.h"

#include <memory>

#include "core/common/CoreLog.h"
#include "core/settings/Hotkey.h"
#include "platform/input/AppIDs.h"

namespace orvane {

namespace {

bool isBlank(const std::string& text)
{
    // Empty or whitespace-only text counts as blank.
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

struct CopyJob {
    Clipboard::Snapshot snapshot;
    std::uint64_t before = 0;
    int timeoutMs = 0;
    int waitedMs = 0;
    SelectionReader::Done done;
};

void SelectionReader::selectedText(const FocusContext& context, Done done)
{
    if (context.focusedElement) {
        if (std::optional<std::string> text = context.focusedElement->selectedText(); text && !isBlank(*text)) {
            // On this path done is posted rather than called, so it runs after selectedText
            // returns.
            mainQueue_.post([done = std::move(done), text] { done(text); });
            return;
        }
    }
    copySelection(selectionTimeoutMs, context.bundleID && AppIDs::pastesWithShift(*context.bundleID), std::move(done));
}

void SelectionReader::copySelection(int timeoutMs, bool withShift, Done done)
{
    auto job = std::make_shared<CopyJob>();
    job->snapshot = clipboard_.snapshot();
    job->before = clipboard_.changeCount();
    job->timeoutMs = timeoutMs;
    job->done = std::move(done);
    const HotkeyModifiers modifiers
        = HotkeyModifiers::control | (withShift ? HotkeyModifiers::shift : HotkeyModifiers{});
    // When the keystroke cannot be posted, done gets none at once and nothing is polled.
    if (!keys_.post(cKey, modifiers.rawValue)) {
        mainQueue_.post([job] { job->done(std::nullopt); });
        return;
    }
    poll(job);
}

void SelectionReader::poll(std::shared_ptr<CopyJob> job)
{
    if (clipboard_.changeCount() != job->before) {
        std::optional<std::string> text = clipboard_.text();
        // The old clipboard is restored before done runs.
        clipboard_.restore(job->snapshot);
        // An empty copied string is reported as none, the same as a failed copy.
        if (text && text->empty())
            text.reset();
        job->done(std::move(text));
        return;
    }
    if (job->waitedMs >= job->timeoutMs) {
        job->done(std::nullopt);
        // The waited time starts again from zero for the late watch, which is bounded by
        // lateCopySeconds.
        job->waitedMs = 0;
        watchLate(job);
        return;
    }
    // Waits are counted in whole milliseconds of pollSeconds, so the timeout is reached after
    // about timeoutMs divided by that step.
    job->waitedMs += static_cast<int>(pollSeconds * 1000);
    mainQueue_.after(pollSeconds, [this, job] { poll(job); });
}

void SelectionReader::watchLate(std::shared_ptr<CopyJob> job)
{
    if (clipboard_.changeCount() != job->before) {
        CoreLog::info("Копирование выделения пришло с опозданием — возвращаю прежний буфер обмена");
        clipboard_.restore(job->snapshot);
        return;
    }
    if (job->waitedMs >= static_cast<int>(lateCopySeconds * 1000))
        return;
    job->waitedMs += static_cast<int>(pollSeconds * 1000);
    mainQueue_.after(pollSeconds, [this, job] { watchLate(job); });
}

} // namespace orvane
