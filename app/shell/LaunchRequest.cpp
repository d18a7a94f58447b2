#include "app/shell/LaunchRequest.h"

#include <algorithm>
#include <system_error>

#include "core/common/PercentDecoding.h"
#include "core/engine/AudioFileTypes.h"

namespace orvane::LaunchRequests {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool hasControlCharacters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The local path of a file:// URL ("file:///a", "file://localhost/a"); none
// for another host.
std::optional<std::string> localPathOfFileURL(std::string_view url)
{
    std::string_view rest = url.substr(7);
    if (rest.starts_with("localhost/"))
        rest.remove_prefix(9);
    if (!rest.starts_with('/'))
        return std::nullopt;
    return PercentDecoding::decoded(rest);
}

std::variant<LaunchRequest, LaunchRefusal> fileRequest(std::string_view argument, const std::filesystem::path& base)
{
    std::string pathText(argument);
    if (lower(argument).starts_with("file://")) {
        auto local = localPathOfFileURL(argument);
        if (!local)
            return LaunchRefusal{"Открываются только файлы этого компьютера"};
        pathText = *local;
        // Control characters are checked after percent-decoding, because "%0A" decodes to a
        // newline.
        if (hasControlCharacters(pathText))
            return LaunchRefusal{"Принимаются только ссылки orvane: и аудиофайлы"};
    } else if (argument.find("://") != std::string_view::npos) {
        return LaunchRefusal{"Принимаются только ссылки orvane: и аудиофайлы"};
    }
    std::filesystem::path path(pathText);
    // A relative path is joined to base and then normalized lexically, without touching the
    // filesystem: "a/../b.wav" under "/home/u" gives "/home/u/b.wav".
    if (path.is_relative())
        path = base / path;
    path = path.lexically_normal();
    std::error_code error;
    // is_regular_file follows symlinks. The error_code overload reports a failure as false instead
    // of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return LaunchRefusal{"Файл не найден: " + path.string()};
    // The extension is lowercased and its dot removed, so "Talk.WAV" is compared as "wav"; a file
    // with no extension compares as empty.
    std::string extension = lower(path.extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    const auto& known = AudioFileTypes::extensions();
    if (std::find(known.begin(), known.end(), extension) == known.end())
        return LaunchRefusal{"Это не аудиофайл: " + path.filename().string()};
    return LaunchRequest::file(path.string());
}

// The value as it travels in a message: "%" and every control character as
// "%XX", so that the message is one line whatever the value holds.
std::string framed(std::string_view value)
{
    // For example, "a%b" followed by a newline becomes "a%25b%0A".
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || byte < 0x20 || byte == 0x7f) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool hasOwnScheme(std::string_view text)
{
    return lower(text.substr(0, 7)) == "orvane:";
}

std::variant<LaunchRequest, LaunchRefusal> fromArguments(
    const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory)
{
    if (arguments.empty())
        return LaunchRequest::reopen();
    const std::string& first = arguments.front();
    // Only the first argument is checked: it must be non-empty, at most maxLength bytes long, and
    // free of control characters.
    if (first.empty() || first.size() > maxLength || hasControlCharacters(first))
        return LaunchRefusal{"Принимаются только ссылки orvane: и аудиофайлы"};
    if (hasOwnScheme(first))
        return LaunchRequest::url(first);
    return fileRequest(first, workingDirectory);
}

std::string encode(const LaunchRequest& request)
{
    switch (request.kind) {
    case LaunchRequest::Kind::reopen: return "reopen\n";
    case LaunchRequest::Kind::url: return "url " + framed(request.value) + "\n";
    case LaunchRequest::Kind::file: return "file " + framed(request.value) + "\n";
    }
    // Reached only for a kind value outside the three cases.
    return "reopen\n";
}

std::optional<LaunchRequest> decode(std::string_view message)
{
    // The message must end in a newline, and exactly one is removed; "reopen" matches only with
    // nothing after it.
    if (!message.ends_with('\n'))
        return std::nullopt;
    message.remove_suffix(1);
    if (message == "reopen")
        return LaunchRequest::reopen();
    const auto space = message.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view kind = message.substr(0, space);
    // The value is decoded before the checks, so the limits apply to the decoded text.
    const std::string decodedValue = PercentDecoding::decoded(message.substr(space + 1));
    const std::string_view value = decodedValue;
    if (value.empty() || value.size() > maxLength || hasControlCharacters(value))
        return std::nullopt;
    if (kind == "url" && hasOwnScheme(value))
        return LaunchRequest::url(std::string(value));
    if (kind == "file" && value.starts_with('/')) {
        auto checked = fileRequest(value, "/");
        if (auto* request = std::get_if<LaunchRequest>(&checked))
            return *request;
    }
    return std::nullopt;
}

} // namespace orvane::LaunchRequests
