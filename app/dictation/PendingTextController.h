#pragma once

// Text that a dictation or a command could not put into the focused field
// waits in the pill as a card with Insert, Copy and close. One item shows at a
// time; an item pushed aside (by a newer item or a new dictation) waits on a
// stack and comes back by itself, marked "Ещё не вставлено: ", once the pill
// is free again: the item pushed aside last comes back first. Insert puts the
// text into whatever field has the focus now and marks its history record as
// inserted. Main thread only; logs nothing.
//
// What the dictation controller wires: `isIdle` (its state is idle),
// `onInserted` (remember the text as the last final text, clear the
// last-used-AI flag), the pill's Insert, Copy and close (close calls
// `dismiss()` while `current()` is set), `suspend()` at the start of a
// recording and of every processing run, and `bringBackLater(0.5)` when it
// returns to idle while `hasWaiting()`.
//
// An item is never lost: a second Insert while its insertion runs does
// nothing, and anything else shown over the card (a notice, an error, a new
// phase) parks the item on the stack instead of leaving it unseen. When the
// pill hides while items wait, the last one comes back 0.5 s later if the
// dictation controller is idle and the pill still free.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dictation/OverlayPresenting.h"
#include "core/common/Scheduler.h"
#include "core/common/Uuid.h"
#include "core/settings/AppSettings.h"
#include "platform/Clipboard.h"
#include "platform/input/FocusContext.h"
#include "platform/input/TextInserter.h"

namespace orvane {

class PendingTextController {
public:
    struct Item {
        std::string text;
        std::optional<Uuid> recordID; // marked inserted after a successful insertion
        std::string message;          // the line shown with the text
        bool isError = false;         // shown in the error phase instead of the notice phase
        friend bool operator==(const Item&, const Item&) = default;
    };

    // What the controller needs of the application.
    struct Host {
        // A fresh copy of the current settings.
        std::function<AppSettings()> settings;
        // Marks the history record inserted into the application (the store
        // keeps the mark until the record is added) and refreshes the list of
        // recent records.
        std::function<void(const Uuid& recordID, const std::optional<std::string>& appName,
            const std::optional<std::string>& bundleID)>
            markInserted;
        // Plays a named system sound at a volume.
        std::function<void(std::string_view name, float volume)> playSound;
    };

    static constexpr const char* notInTextField
        = "Курсор не в поле ввода — поставь его туда и нажми «Вставить» ещё раз";
    static constexpr const char* broughtBackPrefix = "Ещё не вставлено: ";
    static constexpr const char* copiedText = "Скопировано";
    static constexpr double afterDismissSeconds = 0.2;
    static constexpr double afterInsertSeconds = 0.5;
    static constexpr double afterHideSeconds = 0.5;
    static constexpr double copiedHideSeconds = 1.0;

    // `focus` takes a full snapshot of the focused application and element.
    PendingTextController(Host host, OverlayPresenting& overlay, TextInserting& inserter, Clipboard& clipboard,
        std::function<FocusContext()> focus, Scheduler& main);
    ~PendingTextController();
    PendingTextController(const PendingTextController&) = delete;
    PendingTextController& operator=(const PendingTextController&) = delete;

    // Shows the item, pushing a different current item onto the stack; with
    // `alert`, plays "Basso" when sounds are on.
    void show(Item item, bool alert);
    // Moves the current item onto the stack without touching the pill.
    void suspend();
    // Inserts the current item at the present focus (the pill's Insert).
    void insert();
    // Puts the current item's text on the clipboard (the pill's Copy).
    void copy();
    // Drops the current item (the pill's close); the stack stays.
    void dismiss();
    // After the delay: shows the last waiting item if nothing is current, the
    // dictation controller is idle and the pill is hidden.
    void bringBackLater(double seconds);

    const std::optional<Item>& current() const { return current_; }
    const std::vector<Item>& waiting() const { return waiting_; }
    bool hasWaiting() const { return !waiting_.empty(); }

    // Whether the dictation controller is idle; by default always.
    std::function<bool()> isIdle = [] { return true; };
    // Called with the text after every successful insertion.
    std::function<void(const std::string&)> onInserted = [](const std::string&) {};

private:
    class Writing;

    void render(const Item& item);
    void park();
    void finishInsert(const Item& item, const FocusContext& snapshot, const InsertionOutcome& outcome);
    void modelChanged(OverlayModel::Field field);

    Host host_;
    OverlayPresenting& overlay_;
    TextInserting& inserter_;
    Clipboard& clipboard_;
    std::function<FocusContext()> focus_;
    Scheduler& main_;
    std::shared_ptr<PendingTextController*> self_;
    OverlayModel::ObserverId observer_ = 0;

    std::optional<Item> current_;
    std::vector<Item> waiting_;
    std::optional<Item> insistedOn_;
    // Items whose insertion runs now; Insert on one of them does nothing.
    std::vector<Item> inserting_;
    // The phase the current item was rendered in, while the pill shows it.
    std::optional<OverlayModel::Phase> shownPhase_;
    int writing_ = 0;
};

} // namespace orvane
