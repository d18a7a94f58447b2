/*
 * Builds the Russian texts the user sees for core values. Each function switches over an enum and
 * returns a fixed phrase, splicing in the provider, message, status or engine name where the
 * phrase needs them. Language names come from one static map that title and note both read through
 * nameOf, so an unknown code is shown as the code itself. note compares a language set with what
 * the engine's support normalizes it to, and explains the first reason it finds for the
 * difference.
 */
#include "core/queries/CoreTexts.h"

#include <algorithm>

#include "core/settings/KeyNames.h"

namespace orvane::CoreTexts {

std::string errorDescription(const OrvaneError& error)
{
    const std::string& provider = error.provider();
    const std::string& message = error.message();
    switch (error.kind()) {
    case OrvaneError::Case::noAPIKey: return "Нет ключа " + provider + ". Добавь его в настройках → Модели.";
    case OrvaneError::Case::invalidAPIKey: return "Ключ " + provider + " недействителен.";
    case OrvaneError::Case::outOfCredits: return "На счёте " + provider + " закончились деньги.";
    case OrvaneError::Case::rateLimited: return provider + ": слишком много запросов, подожди немного.";
    case OrvaneError::Case::network: return "Нет связи: " + message;
    case OrvaneError::Case::server:
        return provider + " вернул ошибку " + std::to_string(error.status()) + ": " + message;
    case OrvaneError::Case::badResponse: return "Непонятный ответ сервиса (" + message + ").";
    case OrvaneError::Case::modelNotInstalled: return "Модель «" + message + "» не скачана.";
    case OrvaneError::Case::engineUnavailable: return message;
    case OrvaneError::Case::serviceNotRunning: return message + " не запущен на этом компьютере.";
    case OrvaneError::Case::storage: return "Не удалось сохранить историю (" + message + ").";
    case OrvaneError::Case::permissionDenied: return "Нет разрешения: " + message;
    case OrvaneError::Case::timeout: return "Сервис не ответил вовремя.";
    case OrvaneError::Case::emptyTranscript: return "Речь не распознана.";
    case OrvaneError::Case::cancelled: return "Отменено.";
    }
    // Reached only for a kind outside the listed cases; the raw message is shown then.
    return message;
}

namespace {

std::string_view rejectionText(Guardrails::Rejection rejection)
{
    switch (rejection) {
    case Guardrails::Rejection::truncated: return "Ответ ИИ обрезан";
    case Guardrails::Rejection::empty: return "ИИ вернул пустой ответ";
    case Guardrails::Rejection::answeredInsteadOfEditing: return "ИИ начал отвечать вместо редактирования";
    }
    // Fallback for a value outside the listed enumerators.
    return "ИИ вернул пустой ответ";
}

} // namespace

std::string text(const TextIssue& issue)
{
    std::string out;
    switch (issue.kind()) {
    // An aiRejected issue must carry a rejection and an aiFailed issue an error, since both are
    // dereferenced unchecked.
    case TextIssue::Case::aiRejected: out = rejectionText(*issue.rejection()); break;
    case TextIssue::Case::aiFailed: out = errorDescription(*issue.error()); break;
    case TextIssue::Case::aiTimedOut: out = "ИИ не успел ответить"; break;
    case TextIssue::Case::aiNotConfigured: out = "ИИ-обработка не настроена (нет ключа или сервис не запущен)"; break;
    }
    // Every notice gets the same ending, so aiTimedOut gives "ИИ не успел ответить — вставлен
    // исходный текст".
    return out + " — вставлен исходный текст";
}

std::string displayString(const HotkeySpec& spec)
{
    // A lone modifier key wins over the key code and modifiers; its name is the whole label.
    if (spec.modifierKey) {
        switch (*spec.modifierKey) {
        case ModifierKey::rightOption: return "Правый Alt";
        case ModifierKey::leftOption: return "Левый Alt";
        case ModifierKey::rightCommand: return "Правый Super";
        case ModifierKey::rightControl: return "Правый Ctrl";
        case ModifierKey::rightShift: return "Правый Shift";
        case ModifierKey::function: return "Fn";
        }
    }
    if (!spec.keyCode)
        return "—";
    // The modifiers' prefix goes straight before the key's name, with nothing added between them
    // here.
    return spec.modifiers.prefix() + KeyNames::name(*spec.keyCode);
}

const std::map<std::string, std::string, std::less<>>& languageNames()
{
    // Built once on first call. The transparent comparator lets find take a string_view without
    // building a string.
    static const std::map<std::string, std::string, std::less<>> names{
        {"ru", "Русский"},
        {"en", "Английский"},
        {"uk", "Украинский"},
        {"es", "Испанский"},
        {"de", "Немецкий"},
        {"fr", "Французский"},
        {"it", "Итальянский"},
        {"pt", "Португальский"},
        {"pl", "Польский"},
        {"tr", "Турецкий"},
        {"zh", "Китайский"},
        {"ja", "Японский"},
    };
    return names;
}

const std::vector<LanguageSet>& commonLanguageSets()
{
    static const std::vector<LanguageSet> sets{
        LanguageSet::russianEnglish(),
        LanguageSet::russian(),
        LanguageSet::english(),
        LanguageSet::automatic(),
    };
    return sets;
}

namespace {

std::string nameOf(const std::string& code)
{
    const auto& names = languageNames();
    auto found = names.find(code);
    // An unknown code comes back as it is: "xx" gives "xx".
    return found == names.end() ? code : found->second;
}

} // namespace

std::string title(const LanguageSet& set)
{
    if (set.isAuto())
        return "Авто";
    std::string out;
    // Codes {"ru", "en"} give "Русский + Английский".
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        if (i > 0)
            out += " + ";
        out += nameOf(set.codes[i]);
    }
    return out;
}

std::optional<std::string> note(const LanguageSupport& support, const LanguageSet& set, std::string_view engineName)
{
    // The normalized set is what the engine will actually use; when it equals the chosen set there
    // is nothing to explain.
    const LanguageSet fitted = support.normalized(set);
    if (fitted == set)
        return std::nullopt;
    const std::string effect = fitted.isAuto() ? "язык определяется сам" : "используется «" + title(fitted) + "»";
    const std::string name(engineName);
    // Reasons are checked in order. The first code, in the set's order, that the engine does not
    // list wins: a set {"ru", "xx"} gives "<name> не знает язык «xx» — …".
    for (const auto& code : set.codes)
        if (std::find(support.codes.begin(), support.codes.end(), code) == support.codes.end())
            return name + " не знает язык «" + nameOf(code) + "» — " + effect + ".";
    // All codes are known, so an automatic set that changed means the engine cannot detect the
    // language.
    if (set.isAuto())
        return name + " не определяет язык сам — " + effect + ".";
    // Last remaining case: every code is known and the set is not automatic, so the change is put
    // down to one language at a time.
    return name + " понимает один язык за раз — " + effect + ".";
}

std::string title(PlaybackAction action)
{
    switch (action) {
    case PlaybackAction::keep: return "Не трогать";
    case PlaybackAction::pause: return "Ставить на паузу";
    case PlaybackAction::lower: return "Приглушать";
    case PlaybackAction::mute: return "Выключать звук";
    }
    // An empty title for a value outside the listed actions.
    return {};
}

} // namespace orvane::CoreTexts
