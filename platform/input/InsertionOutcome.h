#pragma once

#include <string>

namespace orvane {

// What one insertion did.
struct InsertionOutcome {
    enum class Kind {
        inserted,       // the text went into the field
        copied,         // the text is only on the clipboard; `reason` says why
        focusMoved,     // nothing inserted: another application or window has the focus
        notInTextField, // nothing inserted: the focus is not in a text field
        failed,         // nothing inserted
    };

    Kind kind = Kind::inserted;
    std::string reason; // user-facing; empty for inserted

    static InsertionOutcome inserted() { return {Kind::inserted, {}}; }
    static InsertionOutcome copied(std::string why) { return {Kind::copied, std::move(why)}; }
    static InsertionOutcome focusMoved(std::string why) { return {Kind::focusMoved, std::move(why)}; }
    static InsertionOutcome notInTextField(std::string why) { return {Kind::notInTextField, std::move(why)}; }
    static InsertionOutcome failed(std::string why) { return {Kind::failed, std::move(why)}; }

    friend bool operator==(const InsertionOutcome&, const InsertionOutcome&) = default;
};

} // namespace orvane
