// Commands of the controller besides dictation itself: paste the last text
// again, revert a language model's rewrite, transcribe an audio file, and run
// a mode on the selected text.

#include <variant>

#include "app/dictation/AudioFileLoader.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/UserErrorText.h"
#include "core/common/OrvaneError.h"
#include "core/diagnostics/Log.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "platform/input/AppIDs.h"
#include "platform/input/TextRoles.h"

namespace orvane {

namespace {

// How long notices from these commands stay on the pill.
constexpr double fileNoticeSeconds = 4;
// How long the posted undo is given before the original text is inserted.
constexpr double undoSettleSeconds = 0.15;

bool isBlank(const std::string& text)
{
    // Only space, tab, CR and LF count; an empty string is blank too.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Whether the focus is on the field a text went into: the same application,
// window and element (when the accessibility interface knows the element).
bool sameField(const FocusContext& then, const FocusContext& now)
{
    // Both snapshots need a pid, and it must match; drift between them also rules the field out.
    if (!then.pid || !now.pid || *then.pid != *now.pid || then.drift(now))
        return false;
    // When either side lacks an element, the two match only if both lack it.
    if (!then.focusedElement || !now.focusedElement)
        return !then.focusedElement && !now.focusedElement;
    // Equal handles match at once; otherwise isSame decides.
    return then.focusedElement == now.focusedElement || then.focusedElement->isSame(*now.focusedElement);
}

} // namespace

// ---- Paste last ----

void DictationController::pasteLast()
{
    if (state_ != State::idle)
        return;
    std::string text;
    // The last final text wins. Without it, the first of the recent records is used.
    if (lastFinalText_) {
        text = *lastFinalText_;
    } else {
        const std::vector<HistoryRecord>& recent = host_.recentRecords();
        if (!recent.empty())
            text = recent.front().finalText;
    }
    // Nothing to paste, so nothing happens; a text of only spaces is still pasted.
    if (text.empty())
        return;
    const FocusContext focus = deps_.focus ? deps_.focus() : FocusContext{};
    const AppSettings settings = host_.settings();
    // The focus is outside a text input, so no insertion is tried. Instead the text becomes an
    // alerting card whose Insert can place it later. It has no record id, so no history mark
    // follows.
    if (focus.appElement && !focus.isTextInput) {
        overlay_.setAnchor(focus, settings.overlay.anchor);
        pending_->show({text, std::nullopt, "Курсор не в поле ввода — текст не вставлен", false}, true);
        return;
    }
    std::weak_ptr<DictationController*> weak = self_;
    deps_.inserter->insert(text, focus, TextInserter::options(settings, focus.bundleID, nullptr), false,
        [weak, text, focus](InsertionOutcome outcome) {
            auto self = weak.lock();
            // A successful paste leaves the pill untouched.
            if (!self || outcome.kind == InsertionOutcome::Kind::inserted)
                return;
            DictationController& c = **self;
            c.overlay_.setAnchor(focus, c.host_.settings().overlay.anchor);
            // A copied outcome only gets a notice with its reason. Any other failure keeps the
            // text as an error card.
            if (outcome.kind == InsertionOutcome::Kind::copied)
                c.showNotice(outcome.reason, fileNoticeSeconds);
            else
                c.pending_->show({text, std::nullopt, outcome.reason, true}, true);
        });
}

// ---- Revert the language model's rewrite ----

void DictationController::revertAI()
{
    // reverting_ makes a second press return while a revert is under way.
    if (state_ != State::idle || !lastUsedAI_ || !lastRawText_ || reverting_)
        return;
    const FocusContext focus = deps_.focus ? deps_.focus() : FocusContext{};
    const AppSettings settings = host_.settings();
    // Undo acts on whatever has the focus: only where the rewrite really
    // went, and only when it was inserted there (not copied or refused).
    if (!lastRewrite_ || !sameField(lastRewrite_->context, focus)) {
        overlay_.setAnchor(focus, settings.overlay.anchor);
        // With no lastRewrite_, the rewrite was never inserted; with one, it went into a different
        // field.
        showNotice(lastRewrite_ ? "Исходный текст не возвращён: правка ИИ вставлена в другое поле"
                                : "Исходный текст не возвращён: правка ИИ не была вставлена",
            fileNoticeSeconds);
        return;
    }
    // A terminal takes Ctrl+Z for the program running in it (the shell
    // suspends it) and has no undo of typed text: nothing is sent there.
    if (focus.role == TextRoles::terminal || (focus.bundleID && AppIDs::isTerminal(*focus.bundleID))) {
        overlay_.setAnchor(focus, settings.overlay.anchor);
        showNotice("Исходный текст не возвращён: в терминале правку ИИ отменить нельзя", fileNoticeSeconds);
        return;
    }
    // Copied now, because finish resets lastRewrite_.
    const std::string raw = lastRewrite_->raw;
    reverting_ = true;
    // Without postUndo, no undo is sent, and only the original is inserted after the delay.
    if (deps_.postUndo)
        deps_.postUndo();
    // focus is the snapshot taken before the undo, and the original goes there after
    // undoSettleSeconds (0.15 s).
    main_.after(undoSettleSeconds, guarded([raw, focus](DictationController& c) {
        const InsertionOptions options = TextInserter::options(c.host_.settings(), focus.bundleID, nullptr);
        auto finish = [raw, focus](DictationController& c2, InsertionOutcome outcome) {
            // Every outcome clears the revert state, so one rewrite can be reverted at most once.
            c2.reverting_ = false;
            c2.lastUsedAI_ = false;
            c2.lastRewrite_.reset();
            c2.overlay_.setAnchor(focus, c2.host_.settings().overlay.anchor);
            switch (outcome.kind) {
            case InsertionOutcome::Kind::inserted:
                // From now on, pasteLast pastes the original.
                c2.lastFinalText_ = raw;
                c2.overlay_.showDone("Возвращён исходный текст", revertedDoneSeconds);
                return;
            case InsertionOutcome::Kind::copied: c2.showNotice(outcome.reason, fileNoticeSeconds); return;
            // Any other outcome keeps the original as an error card.
            default: c2.pending_->show({raw, std::nullopt, outcome.reason, true}, true); return;
            }
        };
        std::weak_ptr<DictationController*> weak = c.self_;
        c.deps_.inserter->insert(raw, focus, options, false, [weak, finish](InsertionOutcome outcome) {
            if (auto self = weak.lock())
                finish(**self, std::move(outcome));
        });
    }));
}

// ---- Transcribe an audio file ----

void DictationController::transcribeFile(const std::filesystem::path& file)
{
    if (state_ != State::idle)
        return;
    // The state leaves idle before any loading starts, so every command that checks for idle
    // returns until finishIdle.
    state_ = State::processing;
    // A pending card is parked, not lost.
    pending_->suspend();
    const std::uint64_t id = beginRun();
    const AppSettings stored = host_.settings();
    // Uses the mode stored under the raw id, or as-is when there is none. Its effective settings
    // are fixed for the whole run.
    const Mode mode = SettingsQueries::mode(stored, Mode::rawID()).value_or(Mode::asIs());
    const AppSettings settings = SettingsQueries::effective(stored, mode);
    using Loaded = std::variant<AudioClip, std::string>;
    offMain<Loaded>(
        id,
        [file, stop = stopToken()]() -> Loaded {
            try {
                // Every exception becomes user-facing text, so the loader lambda never throws.
                return loadAudioFile(file, stop);
            } catch (...) {
                return userErrorText(std::current_exception());
            }
        },
        [file, mode, settings](DictationController& c, Loaded loaded) {
            // Escape while the file was read: the pill goes, with no card.
            if (c.stopToken().stop_requested()) {
                c.overlay_.hide();
                c.finishIdle();
                return;
            }
            if (auto* error = std::get_if<std::string>(&loaded)) {
                c.showError("Не удалось открыть файл: " + *error, false);
                c.finishIdle();
                return;
            }
            // The error case returned above, so the variant holds a clip here.
            c.fileLoaded(file, mode, settings, std::move(std::get<AudioClip>(loaded)));
        });
}

void DictationController::fileLoaded(
    const std::filesystem::path& file, const Mode& mode, const AppSettings& settings, AudioClip clip)
{
    // A file has no focused field, so the pill is placed at the bottom centre.
    overlay_.setAnchor(std::nullopt, OverlayAnchor::bottomCenter);
    // Taken before transcription, so processingTime includes it.
    const Date start = main_.clock().now();
    const double duration = clip.duration();
    const std::string name = file.filename().string();
    Recognition request{std::move(clip), settings, std::nullopt, nullptr, std::nullopt};
    transcribe(runID_, std::move(request),
        [mode, settings, name, start, duration](DictationController& c, TranscriptionStep::Outcome outcome) {
            if (auto* rejected = std::get_if<TranscriptionStep::Rejected>(&outcome)) {
                c.showNotice("В файле не найдено речи: " + rejected->reason + ".", fileNoticeSeconds);
                c.finishIdle();
                return;
            }
            if (auto* failed = std::get_if<TranscriptionStep::Failed>(&outcome)) {
                c.showError("Не удалось распознать файл: " + failed->message, false);
                c.finishIdle();
                return;
            }
            auto* text = std::get_if<TranscriptionStep::Text>(&outcome);
            // Any other outcome kind hides the pill quietly.
            if (!text) {
                c.overlay_.hide();
                c.finishIdle();
                return;
            }
            const Transcript transcript = text->transcript;
            // No application name is passed for a file.
            c.runSteps(c.runID_, transcript.text, mode, std::nullopt, settings,
                [transcript, mode, name, start, duration](DictationController& c2, StepPipeline::Result result) {
                    if (c2.stopToken().stop_requested()) {
                        c2.overlay_.hide();
                        c2.finishIdle();
                        return;
                    }
                    // Kept in the history (engine and file named), so a close
                    // click on the card loses nothing.
                    HistoryRecord record;
                    record.id = Uuid::random();
                    record.date = c2.main_.clock().now();
                    // Holds the pre-AI text when the AI rewrote it, otherwise the final text
                    // twice.
                    record.rawText = result.beforeAI.value_or(result.text);
                    record.finalText = result.text;
                    record.engineID = transcript.engineID;
                    record.modeName = mode.name;
                    record.modeID = mode.id;
                    record.audioDuration = duration;
                    record.processingTime = record.date - start;
                    record.warning = "Из файла «" + name + "»";
                    HistoryStore* store = &c2.host_.history();
                    // Only the store pointer and a copy of the record go to historyQueue.
                    c2.deps_.historyQueue->async([store, record] { store->add(record); });
                    c2.refreshRecent();
                    // The record id lets the card's Insert mark this record as inserted. There is
                    // no alert sound.
                    c2.pending_->show({result.text, record.id, "Файл «" + name + "» распознан", false}, false);
                    c2.finishIdle();
                });
        });
}

// ---- Run a mode on the selection ----

void DictationController::runOnSelection(const Mode& mode, const FocusContext& context)
{
    if (state_ != State::idle)
        return;
    state_ = State::processing;
    pending_->suspend();
    const std::uint64_t id = beginRun();
    overlay_.setAnchor(context, host_.settings().overlay.anchor);
    // Without a selection reader, the command behaves as if nothing were selected and shows the
    // notice.
    if (!deps_.selection) {
        selectionRead(mode, context, std::nullopt);
        return;
    }
    std::weak_ptr<DictationController*> weak = self_;
    deps_.selection(context, [weak, id, mode, context](std::optional<std::string> selected) {
        auto self = weak.lock();
        // A result that arrives after the controller is gone, or after a newer run began, is
        // dropped.
        if (self && (*self)->isRunCurrent(id))
            (*self)->selectionRead(mode, context, std::move(selected));
    });
}

void DictationController::selectionRead(
    const Mode& mode, const FocusContext& context, std::optional<std::string> selected)
{
    // A missing selection and an empty one get the same notice.
    if (!selected || selected->empty()) {
        showNotice("Выдели текст, к которому применить «" + mode.name + "».", fileNoticeSeconds);
        finishIdle();
        return;
    }
    const AppSettings settings = host_.settings();
    const Date start = main_.clock().now();
    runSteps(runID_, *selected, mode, context.appName, settings,
        [mode, context, settings, start, selected = *selected](DictationController& c, StepPipeline::Result result) {
            if (c.stopToken().stop_requested()) {
                c.overlay_.hide();
                c.finishIdle();
                return;
            }
            // Replacing the selection with nothing would delete the user's text.
            if (isBlank(result.text)) {
                c.showNotice("Ничего не вставлено: после обработки текст пуст.", fileNoticeSeconds);
                c.finishIdle();
                return;
            }
            c.output(result.text, context, mode, settings,
                [mode, context, start, selected, result](DictationController& c2, InsertionOutcome outcome) {
                    // Only the last issue becomes the warning.
                    const std::optional<std::string> warning
                        = result.issues.empty() ? std::nullopt : std::optional(CoreTexts::text(result.issues.back()));
                    const bool inserted = c2.showInsertionOutcome(outcome, result.text, std::nullopt, warning, mode);
                    // revertAI requires lastRawText_, so it is set whatever the outcome.
                    c2.lastRawText_ = selected;
                    c2.lastFinalText_ = result.text;
                    c2.lastUsedAI_ = result.usedAI;
                    c2.lastRewrite_.reset();
                    // The rewrite becomes revertible only if it was inserted; a copied result
                    // makes revertAI report that nothing was inserted.
                    if (outcome.kind == InsertionOutcome::Kind::inserted && result.usedAI)
                        c2.lastRewrite_ = InsertedRewrite{context, selected};
                    HistoryRecord record;
                    record.id = Uuid::random();
                    record.date = c2.main_.clock().now();
                    record.rawText = selected;
                    record.finalText = result.text;
                    // The engine id marks the text as coming from a selection, not from audio.
                    record.engineID = std::string(EngineID::selectedText);
                    record.modeName = mode.name;
                    record.modeID = mode.id;
                    record.appName = context.appName;
                    record.bundleID = context.bundleID;
                    record.processingTime = record.date - start;
                    // Whether showInsertionOutcome counted the result as inserted.
                    record.inserted = inserted;
                    record.warning = warning;
                    HistoryStore* store = &c2.host_.history();
                    c2.deps_.historyQueue->async([store, record] { store->add(record); });
                    c2.refreshRecent();
                    c2.finishIdle();
                });
        });
}

} // namespace orvane
