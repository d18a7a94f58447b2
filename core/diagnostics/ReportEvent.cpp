/*
 * Converts a ReportEvent to and from the JSON object that the client stores and sends. toJson
 * writes each list as an array, empty when the event has none, and leaves out the message, the
 * extra data, the top-level stack trace and the user when they are unset, and the server name when
 * it is empty. reportEventFromJson reads the same keys back. Of the event's own fields only
 * "event_id" must be there; most other missing fields take an empty or zero default. Attachment
 * bytes travel as base64 text, and stack frames as objects with four keys, shared by both
 * directions through framesJson and framesFrom.
 */
#include "core/diagnostics/ReportEvent.h"

#include "core/common/OrvaneError.h"

#include <array>

namespace orvane {

namespace {

// The standard base64 alphabet: 62 is '+' and 63 is '/'. Every index into it is masked to 0..63,
// so its terminating zero is never read.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each full group of three bytes becomes four characters. One or two leftover bytes also become
// four characters, padded with '='. Example: "ab" gives v = 0x616200; the indexes 24, 22 and 8
// give "YWI", then one '='.
std::string base64(const std::string& bytes)
{
    std::string out;
    // (n + 2) / 3 * 4 is the padded length, so the string never reallocates. For example, 4 bytes
    // give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The test is written as i + 2 < size, not i < size - 2, so that sizes 0 and 1 cannot
    // underflow the unsigned subtraction.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
            | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        // A third real character exists only when two bytes are left over. With one leftover byte,
        // both last characters are '='.
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decoding skips any character outside the alphabet, including '=' and line breaks. It emits a
// byte each time at least eight bits have collected, and drops fewer than eight trailing bits.
// Example: "YWI=" gives 6 bits, then 12 (emit 'a', 4 left), then 10 (emit 'b', 2 left).
std::string unbase64(const std::string& text)
{
    // Lookup from byte to 6-bit value, with -1 for non-alphabet bytes. It is rebuilt on each call.
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(alphabet[i])] = i;
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        // Old bits move off the top of the unsigned buffer, but only the lowest bits + 8 bits are
        // read below, so the output stays correct for input of any length.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// One object per frame, with the keys that framesFrom reads back.
json::Value framesJson(const std::vector<StackFrame>& frames)
{
    json::Value out = json::Value::array();
    for (const auto& f : frames)
        out.push_back(
            {{"package", f.package}, {"filename", f.fileName}, {"function", f.function}, {"address", f.address}});
    return out;
}

// Missing keys in a frame give empty strings and address 0, so a partial frame still loads.
std::vector<StackFrame> framesFrom(const json::Value& value)
{
    std::vector<StackFrame> frames;
    for (const auto& f : value) {
        StackFrame frame;
        frame.package = json::optionalString(f, "package").value_or("");
        frame.fileName = json::optionalString(f, "filename").value_or("");
        frame.function = json::optionalString(f, "function").value_or("");
        frame.address = static_cast<std::uint64_t>(json::optionalInt(f, "address").value_or(0));
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace

// All four levels return from the switch. The final return covers only values outside the
// enumeration.
std::string_view reportLevelName(ReportLevel level)
{
    switch (level) {
    case ReportLevel::info: return "info";
    case ReportLevel::warning: return "warning";
    case ReportLevel::error: return "error";
    case ReportLevel::fatal: return "fatal";
    }
    return "error";
}

// Any unknown name falls back to error, the same level that ReportEvent starts with.
ReportLevel reportLevelFromName(std::string_view name)
{
    if (name == "info")
        return ReportLevel::info;
    if (name == "warning")
        return ReportLevel::warning;
    if (name == "fatal")
        return ReportLevel::fatal;
    return ReportLevel::error;
}

json::Value toJson(const ReportEvent& event)
{
    json::Value out = json::Value::object();
    // Keys are snake_case ("event_id", "debug_images"). reportEventFromJson must use the same
    // spellings.
    out["event_id"] = event.id;
    out["timestamp"] = Dates::toUnix(event.timestamp);
    out["level"] = std::string(reportLevelName(event.level));
    if (event.message)
        out["message"] = *event.message;
    out["environment"] = event.environment;
    // The fingerprint, the tags and the lists below are always written, even when empty.
    out["fingerprint"] = event.fingerprint;
    out["tags"] = event.tags;
    json::Value contexts = json::Value::object();
    for (const auto& [name, context] : event.contexts)
        contexts[name] = context;
    out["contexts"] = contexts;
    if (event.extra)
        out["extra"] = *event.extra;
    json::Value crumbs = json::Value::array();
    for (const auto& b : event.breadcrumbs) {
        json::Value crumb{{"level", std::string(reportLevelName(b.level))}, {"category", b.category},
            {"timestamp", Dates::toUnix(b.timestamp)}};
        if (b.message)
            crumb["message"] = *b.message;
        crumbs.push_back(crumb);
    }
    out["breadcrumbs"] = crumbs;
    json::Value exceptions = json::Value::array();
    for (const auto& e : event.exceptions)
        exceptions.push_back({{"type", e.type}, {"value", e.value}, {"stacktrace", framesJson(e.stacktrace)}});
    out["exceptions"] = exceptions;
    json::Value threads = json::Value::array();
    for (const auto& t : event.threads)
        threads.push_back({{"name", t.name}, {"stacktrace", framesJson(t.stacktrace)}});
    out["threads"] = threads;
    if (event.stacktrace)
        out["stacktrace"] = framesJson(*event.stacktrace);
    json::Value images = json::Value::array();
    for (const auto& image : event.debugImages)
        images.push_back({{"code_file", image.codeFile}});
    out["debug_images"] = images;
    json::Value attachments = json::Value::array();
    for (const auto& a : event.attachments)
        attachments.push_back({{"filename", a.fileName}, {"content_type", a.contentType}, {"data", base64(a.bytes)}});
    out["attachments"] = attachments;
    if (event.user)
        out["user"]
            = {{"ip_address", event.user->ipAddress}, {"email", event.user->email}, {"username", event.user->userName}};
    // An empty server name is left out. The reader turns a missing one back into "", so both forms
    // load the same.
    if (!event.serverName.empty())
        out["server_name"] = event.serverName;
    return out;
}

// Throws before any field is read when the value is not an object. Any other malformed part is
// handled by the json helpers it calls.
ReportEvent reportEventFromJson(const json::Value& value)
{
    if (!value.is_object())
        throw OrvaneError::badResponse("report event");
    ReportEvent event;
    event.id = json::requireString(value, "event_id");
    // A missing timestamp gives Unix time 0. A missing level gives "error", which is ReportEvent's
    // own default.
    event.timestamp = Dates::fromUnix(json::optionalNumber(value, "timestamp").value_or(0));
    event.level = reportLevelFromName(json::optionalString(value, "level").value_or("error"));
    event.message = json::optionalString(value, "message");
    event.environment = json::optionalString(value, "environment").value_or("");
    // Each optional section is read only when its key exists, so older or smaller documents still
    // load.
    if (const auto* f = json::find(value, "fingerprint"))
        event.fingerprint = json::asStringArray(*f, "fingerprint");
    if (const auto* tags = json::find(value, "tags")) {
        for (auto it = tags->begin(); it != tags->end(); ++it)
            event.tags[it.key()] = json::asString(it.value(), "tag");
    }
    if (const auto* contexts = json::find(value, "contexts")) {
        for (auto it = contexts->begin(); it != contexts->end(); ++it)
            event.contexts[it.key()] = it.value();
    }
    if (const auto* extra = json::find(value, "extra"))
        event.extra = *extra;
    if (const auto* crumbs = json::find(value, "breadcrumbs")) {
        for (const auto& c : *crumbs) {
            Breadcrumb b;
            // A breadcrumb without a level becomes info, which matches Breadcrumb's default, not
            // the event's error.
            b.level = reportLevelFromName(json::optionalString(c, "level").value_or("info"));
            b.category = json::optionalString(c, "category").value_or("");
            b.message = json::optionalString(c, "message");
            b.timestamp = Dates::fromUnix(json::optionalNumber(c, "timestamp").value_or(0));
            event.breadcrumbs.push_back(std::move(b));
        }
    }
    if (const auto* exceptions = json::find(value, "exceptions")) {
        for (const auto& e : *exceptions) {
            ReportException exception;
            exception.type = json::optionalString(e, "type").value_or("");
            exception.value = json::optionalString(e, "value").value_or("");
            if (const auto* frames = json::find(e, "stacktrace"))
                exception.stacktrace = framesFrom(*frames);
            event.exceptions.push_back(std::move(exception));
        }
    }
    if (const auto* threads = json::find(value, "threads")) {
        for (const auto& t : *threads) {
            ReportThread thread;
            thread.name = json::optionalString(t, "name").value_or("");
            if (const auto* frames = json::find(t, "stacktrace"))
                thread.stacktrace = framesFrom(*frames);
            event.threads.push_back(std::move(thread));
        }
    }
    if (const auto* frames = json::find(value, "stacktrace"))
        event.stacktrace = framesFrom(*frames);
    if (const auto* images = json::find(value, "debug_images")) {
        for (const auto& i : *images)
            event.debugImages.push_back({json::optionalString(i, "code_file").value_or("")});
    }
    if (const auto* attachments = json::find(value, "attachments")) {
        for (const auto& a : *attachments) {
            // The braces follow Attachment's member order: decoded bytes, then file name, then
            // content type.
            event.attachments.push_back({unbase64(json::optionalString(a, "data").value_or("")),
                json::optionalString(a, "filename").value_or(""),
                json::optionalString(a, "content_type").value_or("")});
        }
    }
    if (const auto* user = json::find(value, "user")) {
        // Present user keys give a set user even when all three strings are empty, as scrub leaves
        // it.
        event.user = ReportUser{json::optionalString(*user, "ip_address").value_or(""),
            json::optionalString(*user, "email").value_or(""), json::optionalString(*user, "username").value_or("")};
    }
    event.serverName = json::optionalString(value, "server_name").value_or("");
    return event;
}

} // namespace orvane
