#pragma once

// What the API-key field does with one service's key: save the draft into the
// keyring, check the stored key with the service, remove it. Drafts and result
// lines are kept per key account in the settings window's state, so that an
// engine and a provider sharing an account share one key, one draft and one
// line. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/http/APIAccess.h"

namespace orvane {

class KeychainStore;
class KeyValidator;

namespace ui {
class SettingsUIState;
}

namespace settings {

class KeyChecks {
public:
    static constexpr std::string_view savedText = "Сохранено";
    static constexpr std::string_view saveFailedText = "Не удалось сохранить ключ в связку ключей";
    static constexpr std::string_view checkingText = "Проверяю…";
    static constexpr std::string_view worksText = "✓ Ключ работает";
    static constexpr std::string_view cannotCheckText = "Проверка для этого сервиса недоступна";
    static constexpr std::string_view failedText = "Ошибка";
    static constexpr std::string_view removedText = "Ключ удалён";
    static constexpr std::string_view notStoredText = "Ключа не было в связке ключей";
    static constexpr std::string_view removeFailedText = "Не удалось удалить ключ из связки ключей";

    // The access data of an engine or provider id (ServiceAccess::access).
    using AccessLookup = std::function<std::optional<APIAccess>(std::string_view id)>;

    // `invalidate` makes the model manager work every engine's readiness out
    // again; an empty `access` looks ids up in the catalogs.
    KeyChecks(KeychainStore& keys, ui::SettingsUIState& ui, KeyValidator& validator, std::function<void()> invalidate,
        AccessLookup access = {});

    // The keyring account of an engine or provider id: its access data's
    // account, else the id itself; worked out afresh at every call.
    std::string keyAccount(std::string_view providerID) const;
    // Green lines: a working key and a saved one; every other line is orange.
    static bool isSuccess(std::string_view line);

    bool stored(const std::string& providerID) const;
    std::string draft(const std::string& providerID) const;
    void setDraft(const std::string& providerID, const std::string& text);
    // The last line of a save, check or remove; empty when there was none.
    std::string line(const std::string& providerID) const;

    // Moves the draft into the keyring; on success empties the draft.
    void save(const std::string& providerID);
    // Checks the stored key with the service; the answer arrives later. A
    // check that ends after a newer save, check or remove of the same account
    // writes nothing.
    void check(const std::string& providerID);
    // Removes the stored key and says what the keyring answered.
    void remove(const std::string& providerID);

private:
    // Writes the account's line as the newest one; returns its generation.
    std::uint64_t writeLine(const std::string& account, std::string_view text);

    KeychainStore& keys_;
    ui::SettingsUIState& ui_;
    KeyValidator& validator_;
    std::function<void()> invalidate_;
    AccessLookup access_;
};

} // namespace settings
} // namespace orvane
