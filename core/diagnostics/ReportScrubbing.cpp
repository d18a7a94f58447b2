/*
 * Prepares report text before it is sent. User paths are redacted through Log, messages are cut by
 * user-perceived characters, and digits are collapsed into a key that groups similar reports.
 * scrub(ReportEvent&) visits each text-bearing part of an event, and redactedValue recurses
 * through JSON. numbersMasked walks UTF-8 code points with ICU, so non-ASCII decimal digits count
 * and broken bytes are copied one at a time.
 */
#include "core/diagnostics/ReportScrubbing.h"

#include "core/common/TextServices.h"
#include "core/diagnostics/Log.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvane::ReportScrubbing {

namespace {

// The code point at `i` and the offset after it; -1 for a broken sequence.
UChar32 codePointAt(std::string_view text, std::size_t i, std::size_t& next)
{
    // U8_NEXT moves offset past one sequence and sets c negative when the bytes are malformed.
    int32_t offset = static_cast<int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), c);
    next = static_cast<std::size_t>(offset);
    return c;
}

bool isDigitAt(std::string_view text, std::size_t i, std::size_t& next)
{
    // Callers probe i + 1 and positions past a run's end, so this bound check is needed.
    if (i >= text.size())
        return false;
    const UChar32 c = codePointAt(text, i, next);
    return c >= 0 && u_isdigit(c);
}

// Only the image and source-file paths are redacted. Function names and addresses stay as they
// are.
void scrubFrames(std::vector<StackFrame>& frames)
{
    for (auto& frame : frames) {
        frame.package = redacted(frame.package);
        frame.fileName = redacted(frame.fileName);
    }
}

} // namespace

// Example: "took 12.5 s, 3 items" becomes "took # s, # items". Here "12.5" is one run, while ", "
// is copied because no digit follows the comma.
std::string numbersMasked(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    std::size_t i = 0;
    while (i < message.size()) {
        std::size_t next = 0;
        if (!isDigitAt(message, i, next)) {
            codePointAt(message, i, next);
            // Keeps the loop advancing by at least one byte whatever the decoder reports.
            if (next <= i)
                next = i + 1;
            out.append(message.substr(i, next - i));
            i = next;
            continue;
        }
        // A run of digits…
        i = next;
        while (isDigitAt(message, i, next))
            i = next;
        // …optionally a point or a comma followed by more digits.
        if (i < message.size() && (message[i] == '.' || message[i] == ',') && isDigitAt(message, i + 1, next)) {
            i = next;
            while (isDigitAt(message, i, next))
                i = next;
        }
        out += '#';
    }
    return out;
}

std::string messageKey(std::string_view message)
{
    // The 120 limit is applied after masking, so messages that differ only in numbers, or after
    // their first 120 characters, share a key.
    return TextServices::graphemePrefix(numbersMasked(message), 120);
}

std::string reportKey(std::string_view message, std::string_view group)
{
    std::string key(group);
    key += '|';
    key += messageKey(message);
    return key;
}

// Counts graphemes, not bytes. A text of exactly `limit` characters is returned whole, and a cut
// text is one character longer because of the "…".
std::string truncated(std::string_view text, std::size_t limit)
{
    if (TextServices::graphemeCount(text) <= limit)
        return std::string(text);
    return TextServices::graphemePrefix(text, limit) + "…";
}

std::string redacted(std::string_view text)
{
    return Log::redactingUserPaths(text);
}

// Rebuilds objects and arrays, redacting only string values. Keys, numbers, booleans and null are
// copied unchanged.
json::Value redactedValue(const json::Value& value)
{
    if (value.is_string())
        return redacted(value.get_ref<const std::string&>());
    if (value.is_object()) {
        json::Value out = json::Value::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = redactedValue(it.value());
        return out;
    }
    if (value.is_array()) {
        json::Value out = json::Value::array();
        for (const auto& element : value)
            out.push_back(redactedValue(element));
        return out;
    }
    return value;
}

void scrub(ReportEvent& event)
{
    // The user is emptied, not removed, so toJson still writes a "user" object with three empty
    // strings.
    if (event.user)
        event.user = ReportUser{};
    event.serverName.clear();
    // Redaction runs before the cut. The 500 limit therefore applies to the redacted text, and a
    // path is never cut before it can be recognised.
    if (event.message)
        event.message = truncated(redacted(*event.message), 500);
    for (auto& exception : event.exceptions) {
        exception.type = redacted(exception.type);
        exception.value = redacted(exception.value);
        scrubFrames(exception.stacktrace);
    }
    for (auto& thread : event.threads)
        scrubFrames(thread.stacktrace);
    if (event.stacktrace)
        scrubFrames(*event.stacktrace);
    for (auto& image : event.debugImages)
        image.codeFile = redacted(image.codeFile);
    for (auto& breadcrumb : event.breadcrumbs)
        scrub(breadcrumb);
    if (event.extra)
        event.extra = redactedValue(*event.extra);
    for (auto& [name, context] : event.contexts)
        context = redactedValue(context);
    // Tags, the fingerprint and the attachments' names leave the machine too.
    for (auto& [name, value] : event.tags)
        value = redacted(value);
    for (auto& part : event.fingerprint)
        part = redacted(part);
    for (auto& attachment : event.attachments) {
        attachment.fileName = redacted(attachment.fileName);
        // Only "text/…" attachments have their contents redacted. Other content types keep their
        // bytes untouched.
        if (attachment.contentType.rfind("text/", 0) == 0)
            attachment.bytes = redacted(attachment.bytes);
    }
}

void scrub(Breadcrumb& breadcrumb)
{
    if (breadcrumb.message)
        breadcrumb.message = truncated(redacted(*breadcrumb.message), 300);
}

} // namespace orvane::ReportScrubbing
