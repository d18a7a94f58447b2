/*
 * Carries out the key actions on the keyring store, the shared settings state and a key validator.
 * Each provider id is first mapped to its keyring account, so drafts, result lines and generations
 * are all keyed by account. Each save, check or remove writes its line through writeLine, which
 * raises the account's generation. A late check answer is dropped once that generation has moved
 * on. save and remove then call invalidate so engine readiness is worked out again.
 */
#include "app/settings/models/KeyChecks.h"

#include "app/settings/models/KeyValidator.h"
#include "app/uistate/SettingsUIState.h"
#include "core/common/TextServices.h"
#include "core/queries/CoreTexts.h"
#include "core/services/ServiceAccess.h"
#include "engines/services/KeychainStore.h"

namespace orvane::settings {

namespace {

// A missing key gives an empty string, so an account never touched reads as an empty draft and an
// empty line.
std::string valueOr(const std::map<std::string, std::string>& map, const std::string& key)
{
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

} // namespace

KeyChecks::KeyChecks(KeychainStore& keys, ui::SettingsUIState& ui, KeyValidator& validator,
    std::function<void()> invalidate, AccessLookup access)
    : keys_(keys)
    , ui_(ui)
    , validator_(validator)
    , invalidate_(std::move(invalidate))
    , access_(access ? std::move(access) : AccessLookup(&ServiceAccess::access))
{
}

std::string KeyChecks::keyAccount(std::string_view providerID) const
{
    // Ids whose access data name the same account share one key. An id with no access data uses
    // itself as the account.
    if (const auto access = access_(providerID)) {
        return access->keyAccount;
    }
    return std::string(providerID);
}

bool KeyChecks::isSuccess(std::string_view line)
{
    // A prefix test accepts worksText, and equality accepts savedText. Error descriptions and
    // every other fixed text count as not success.
    return line.starts_with("✓") || line == savedText;
}

bool KeyChecks::stored(const std::string& providerID) const
{
    return keys_.has(keyAccount(providerID));
}

std::string KeyChecks::draft(const std::string& providerID) const
{
    return valueOr(ui_.apiKeyDrafts(), keyAccount(providerID));
}

void KeyChecks::setDraft(const std::string& providerID, const std::string& text)
{
    // The map is copied, edited and set back whole, so set notifies the apiKeyDrafts observers. An
    // edit in place would notify no one.
    auto drafts = ui_.apiKeyDrafts();
    drafts[keyAccount(providerID)] = text;
    ui_.apiKeyDrafts.set(std::move(drafts));
}

std::string KeyChecks::line(const std::string& providerID) const
{
    return valueOr(ui_.keyCheckResults(), keyAccount(providerID));
}

std::uint64_t KeyChecks::writeLine(const std::string& account, std::string_view text)
{
    // The generation map is changed in place and notifies no one. A new account starts at zero, so
    // its first line gets generation 1.
    const auto generation = ++ui_.keyLineGenerations[account];
    auto lines = ui_.keyCheckResults();
    lines[account] = std::string(text);
    ui_.keyCheckResults.set(std::move(lines));
    return generation;
}

void KeyChecks::save(const std::string& providerID)
{
    const auto account = keyAccount(providerID);
    const auto draft = valueOr(ui_.apiKeyDrafts(), account);
    // On failure the draft is kept, so the user can try again without retyping.
    if (keys_.set(draft, account)) {
        auto drafts = ui_.apiKeyDrafts();
        drafts[account].clear();
        ui_.apiKeyDrafts.set(std::move(drafts));
        writeLine(account, savedText);
    } else {
        writeLine(account, saveFailedText);
    }
    // Runs after both success and failure of the write.
    if (invalidate_) {
        invalidate_();
    }
}

void KeyChecks::check(const std::string& providerID)
{
    const auto account = keyAccount(providerID);
    const auto key = keys_.get(account);
    const auto access = access_(providerID);
    // Without a validation address the service cannot tell a good key from a
    // bad one, so nothing may claim that the key works.
    if (!key || !access || !access->validationURL) {
        // A missing stored key or unknown access data also ends here, with no network call.
        writeLine(account, cannotCheckText);
        return;
    }
    // The callback compares against the generation of this "checking" line. Example: the check
    // writes generation 3, a save then writes 4, and the answer sees 4, not 3, and writes nothing.
    const auto generation = writeLine(account, checkingText);
    // account and generation are captured by value; the state is captured by reference.
    validator_.validate(*access, *key, [&ui = ui_, account, generation](std::optional<OrvaneError> failure) {
        if (ui.keyLineGenerations[account] != generation) {
            return; // a newer save, check or remove wrote the line since
        }
        std::string text(worksText);
        if (failure) {
            // An error with an empty description falls back to failedText.
            text = CoreTexts::errorDescription(*failure);
            if (text.empty()) {
                text = failedText;
            }
        }
        // Writes directly rather than through writeLine, so the answer does not raise the
        // generation.
        auto lines = ui.keyCheckResults();
        lines[account] = std::move(text);
        ui.keyCheckResults.set(std::move(lines));
    });
}

void KeyChecks::remove(const std::string& providerID)
{
    const auto account = keyAccount(providerID);
    // Each of the three keyring answers gets its own line, so the user can tell "nothing to
    // remove" apart from a refusal.
    switch (keys_.remove(account)) {
    case KeychainStore::Removal::removed:
        writeLine(account, removedText);
        break;
    case KeychainStore::Removal::notStored:
        writeLine(account, notStoredText);
        break;
    case KeychainStore::Removal::refused:
        writeLine(account, removeFailedText);
        break;
    }
    if (invalidate_) {
        invalidate_();
    }
}

} // namespace orvane::settings
