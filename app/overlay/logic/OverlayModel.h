/*
 * Holds every value the recording pill displays, plus the button callbacks, and reports each write
 * to registered observers as a willChange/didChange pair tagged with a Field enumerator. Plain
 * setters go through set, which compares the new value with the stored one and sends nothing when
 * they match. Callback setters go straight to assign, because std::function has no equality.
 * Observers live in a map under the ids addObserver hands out, and removeObserver drops them. The
 * pause state is simply whether pausedAt holds a time, and the meter is a fixed run of meterSlots
 * levels.
 */
#pragma once

// The whole observable state of the recording pill: the phase it shows, the
// level meter, the recording timer, its texts, the flags that switch card
// buttons on, and the callbacks its buttons call. Main thread only.
//
// Writing a field tells observers only when the value really changes
// (callbacks always notify: they cannot be compared). Observers hear each
// change twice: before the store (willChange) and after it (didChange).

#include "app/overlay/logic/PillTypes.h"
#include "core/common/Uuid.h"
#include "core/settings/StoredEnums.h"
#include "core/text/LearnedWord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::overlay {

class OverlayModel {
public:
    // The pill's display states, starting at hidden. OverlayViewRules::hasBody draws notice and
    // error as a card, recording as a card only when it has text or a warning, and every other
    // phase as a single row.
    enum class Phase { hidden, recording, transcribing, processing, done, notice, error };

    // An entry of the mode picker, holding the id and the shown name. The defaulted equality lets
    // setModeChoices skip notifying when the list is unchanged.
    struct ModeChoice {
        Uuid id;
        std::string name;
        friend bool operator==(const ModeChoice&, const ModeChoice&) = default;
    };

    // The observable fields, in declaration order.
    enum class Field {
        // Each enumerator names exactly one stored member and is what set and assign pass to
        // notify, so an observer tells changes apart by this value alone.
        phase,
        hoveredButton,
        style,
        level,
        levels,
        startedAt,
        elapsed,
        modeName,
        engineName,
        isCloud,
        liveFinal,
        liveVolatile,
        previewLines,
        textAbove,
        message,
        pendingText,
        canRetry,
        canInsert,
        silenceWarning,
        focusWarning,
        shakes,
        onCopy,
        onRetry,
        onInsert,
        onCancel,
        onConfirm,
        onPauseToggle,
        onSelectMode,
        learnWords,
        onLearn,
        modeChoices,
        currentModeID,
        onDismiss,
        pausedAt,
        elapsedAtPause,
    };
    // willChange is sent while the old value is still stored and didChange after the new one is in
    // place, so an observer can read both sides of a change.
    enum class Change { willChange, didChange };

    using Callback = std::function<void()>;
    using ModeCallback = std::function<void(const Uuid&)>;
    using Observer = std::function<void(Field, Change)>;
    using ObserverId = std::uint64_t;

    static constexpr int meterSlots = 12;

    // `now` gives the current time in seconds (the application's wall clock).
    explicit OverlayModel(std::function<double()> now);

    // Registers an observer and returns the id that removeObserver takes to unregister it.
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // --- operations ---
    // Prepares the model for a new recording.
    void resetForRecording();
    // Freezes the shown time at the last ticked elapsed value and flattens the meter.
    void pause();
    // Moves the start forward by the time spent paused.
    void resume();
    // Scrolls the meter by one slot.
    void pushLevel(float level);

    // --- derived values ---
    std::string livePreview() const;
    std::string currentModeTitle() const;
    // Paused exactly while pausedAt_ holds a time, so setPausedAt(std::nullopt) ends the pause
    // state.
    bool isPaused() const { return pausedAt_.has_value(); }

    // --- fields ---
    Phase phase() const { return phase_; }
    // Every plain setter forwards to set, so writing the value already held stores it without
    // telling observers.
    void setPhase(Phase v) { set(Field::phase, phase_, v); }
    std::optional<PillButton> hoveredButton() const { return hoveredButton_; }
    void setHoveredButton(std::optional<PillButton> v) { set(Field::hoveredButton, hoveredButton_, v); }
    PillStyleID style() const { return style_; }
    void setStyle(PillStyleID v) { set(Field::style, style_, v); }
    float level() const { return level_; }
    void setLevel(float v) { set(Field::level, level_, v); }
    const std::vector<float>& levels() const { return levels_; }
    // Vectors compare element by element, so a new vector with the same levels in the same order
    // raises no change.
    void setLevels(std::vector<float> v) { set(Field::levels, levels_, std::move(v)); }
    double startedAt() const { return startedAt_; }
    void setStartedAt(double v) { set(Field::startedAt, startedAt_, v); }
    double elapsed() const { return elapsed_; }
    void setElapsed(double v) { set(Field::elapsed, elapsed_, v); }
    const std::string& modeName() const { return modeName_; }
    void setModeName(std::string v) { set(Field::modeName, modeName_, std::move(v)); }
    const std::string& engineName() const { return engineName_; }
    void setEngineName(std::string v) { set(Field::engineName, engineName_, std::move(v)); }
    bool isCloud() const { return isCloud_; }
    void setIsCloud(bool v) { set(Field::isCloud, isCloud_, v); }
    const std::string& liveFinal() const { return liveFinal_; }
    void setLiveFinal(std::string v) { set(Field::liveFinal, liveFinal_, std::move(v)); }
    const std::string& liveVolatile() const { return liveVolatile_; }
    void setLiveVolatile(std::string v) { set(Field::liveVolatile, liveVolatile_, std::move(v)); }
    int previewLines() const { return previewLines_; }
    void setPreviewLines(int v) { set(Field::previewLines, previewLines_, v); }
    bool textAbove() const { return textAbove_; }
    void setTextAbove(bool v) { set(Field::textAbove, textAbove_, v); }
    const std::string& message() const { return message_; }
    void setMessage(std::string v) { set(Field::message, message_, std::move(v)); }
    const std::optional<std::string>& pendingText() const { return pendingText_; }
    // An empty string and std::nullopt compare unequal, so switching between them notifies.
    void setPendingText(std::optional<std::string> v) { set(Field::pendingText, pendingText_, std::move(v)); }
    bool canRetry() const { return canRetry_; }
    void setCanRetry(bool v) { set(Field::canRetry, canRetry_, v); }
    bool canInsert() const { return canInsert_; }
    void setCanInsert(bool v) { set(Field::canInsert, canInsert_, v); }
    bool silenceWarning() const { return silenceWarning_; }
    void setSilenceWarning(bool v) { set(Field::silenceWarning, silenceWarning_, v); }
    const std::optional<std::string>& focusWarning() const { return focusWarning_; }
    void setFocusWarning(std::optional<std::string> v) { set(Field::focusWarning, focusWarning_, std::move(v)); }
    int shakes() const { return shakes_; }
    void setShakes(int v) { set(Field::shakes, shakes_, v); }
    const std::vector<LearnedWord>& learnWords() const { return learnWords_; }
    void setLearnWords(std::vector<LearnedWord> v) { set(Field::learnWords, learnWords_, std::move(v)); }
    const std::vector<ModeChoice>& modeChoices() const { return modeChoices_; }
    void setModeChoices(std::vector<ModeChoice> v) { set(Field::modeChoices, modeChoices_, std::move(v)); }
    const std::optional<Uuid>& currentModeID() const { return currentModeID_; }
    // The comparison goes through Uuid equality inside std::optional, and std::nullopt means no
    // mode is marked current.
    void setCurrentModeID(std::optional<Uuid> v) { set(Field::currentModeID, currentModeID_, v); }
    const std::optional<double>& pausedAt() const { return pausedAt_; }
    void setPausedAt(std::optional<double> v) { set(Field::pausedAt, pausedAt_, v); }
    double elapsedAtPause() const { return elapsedAtPause_; }
    void setElapsedAtPause(double v) { set(Field::elapsedAtPause, elapsedAtPause_, v); }

    // Callbacks: owned by the model, installed by the dictation controller;
    // every assignment notifies.
    const Callback& onCopy() const { return onCopy_; }
    // Callback setters skip the comparison, so even reinstalling an equivalent function raises
    // willChange and didChange.
    void setOnCopy(Callback v) { assign(Field::onCopy, onCopy_, std::move(v)); }
    const Callback& onRetry() const { return onRetry_; }
    void setOnRetry(Callback v) { assign(Field::onRetry, onRetry_, std::move(v)); }
    const Callback& onInsert() const { return onInsert_; }
    void setOnInsert(Callback v) { assign(Field::onInsert, onInsert_, std::move(v)); }
    const Callback& onCancel() const { return onCancel_; }
    void setOnCancel(Callback v) { assign(Field::onCancel, onCancel_, std::move(v)); }
    const Callback& onConfirm() const { return onConfirm_; }
    void setOnConfirm(Callback v) { assign(Field::onConfirm, onConfirm_, std::move(v)); }
    const Callback& onPauseToggle() const { return onPauseToggle_; }
    void setOnPauseToggle(Callback v) { assign(Field::onPauseToggle, onPauseToggle_, std::move(v)); }
    const ModeCallback& onSelectMode() const { return onSelectMode_; }
    // Called with the id taken from a ModeChoice.
    void setOnSelectMode(ModeCallback v) { assign(Field::onSelectMode, onSelectMode_, std::move(v)); }
    const Callback& onLearn() const { return onLearn_; }
    void setOnLearn(Callback v) { assign(Field::onLearn, onLearn_, std::move(v)); }
    const Callback& onDismiss() const { return onDismiss_; }
    void setOnDismiss(Callback v) { assign(Field::onDismiss, onDismiss_, std::move(v)); }

private:
    // Stores the value in both branches, but only a value that differs from the stored one goes
    // through assign and reaches observers. Example: setShakes(2) with shakes_ already 2 stores 2
    // and sends nothing, while setShakes(3) sends willChange, stores 3, then sends didChange.
    template <typename T>
    void set(Field field, T& stored, T value)
    {
        if (stored == value) {
            stored = std::move(value);
            return;
        }
        assign(field, stored, std::move(value));
    }
    // The order of the three steps is fixed: observers see the old value during willChange and the
    // new value during didChange.
    template <typename T>
    void assign(Field field, T& stored, T value)
    {
        notify(field, Change::willChange);
        stored = std::move(value);
        notify(field, Change::didChange);
    }
    void notify(Field field, Change change);

    // Clock supplied at construction, giving seconds.
    std::function<double()> now_;
    // Observers keyed by their id; the map keeps ids unique and lets removeObserver erase one
    // without touching the others.
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;

    Phase phase_ = Phase::hidden;
    std::optional<PillButton> hoveredButton_;
    PillStyleID style_ = PillStyleID::plain;
    float level_ = 0;
    // Starts as meterSlots zeros, so the meter has its full width of flat bars before any level
    // arrives.
    std::vector<float> levels_ = std::vector<float>(meterSlots, 0.0f);
    double startedAt_ = 0;
    double elapsed_ = 0;
    std::string modeName_;
    std::string engineName_;
    bool isCloud_ = false;
    std::string liveFinal_;
    std::string liveVolatile_;
    // Line count for the live preview. livePreviewParts given 2 lines keeps at most 2 × 41 = 82
    // characters.
    int previewLines_ = 2;
    // Read by OverlayViewRules::textAbove, which honours it only for a recording pill that has a
    // body.
    bool textAbove_ = true;
    std::string message_;
    std::optional<std::string> pendingText_;
    bool canRetry_ = false;
    bool canInsert_ = false;
    bool silenceWarning_ = false;
    std::optional<std::string> focusWarning_;
    int shakes_ = 0;
    Callback onCopy_;
    Callback onRetry_;
    Callback onInsert_;
    Callback onCancel_;
    Callback onConfirm_;
    Callback onPauseToggle_;
    ModeCallback onSelectMode_;
    std::vector<LearnedWord> learnWords_;
    Callback onLearn_;
    std::vector<ModeChoice> modeChoices_;
    std::optional<Uuid> currentModeID_;
    Callback onDismiss_;
    // Presence marks a pause. OverlayViewRules::shownElapsed shows elapsedAtPause_ instead of
    // elapsed_ for as long as this holds a value.
    std::optional<double> pausedAt_;
    double elapsedAtPause_ = 0;
};

} // namespace orvane::overlay
