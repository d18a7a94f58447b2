#pragma once

// One error report as the report client sends it: a captured message or a
// crash, with what the reporter and the client put around it. Every text in it
// is scrubbed before it leaves the machine (see ReportScrubbing.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Json.h"

namespace orvane {

enum class ReportLevel { info, warning, error, fatal };

std::string_view reportLevelName(ReportLevel level);
ReportLevel reportLevelFromName(std::string_view name);

struct StackFrame {
    std::string package;  // the image (executable or library) the frame is in
    std::string fileName; // the source file, when known
    std::string function;
    std::uint64_t address = 0;
    friend bool operator==(const StackFrame&, const StackFrame&) = default;
};

struct ReportException {
    std::string type;
    std::string value;
    std::vector<StackFrame> stacktrace;
    friend bool operator==(const ReportException&, const ReportException&) = default;
};

struct ReportThread {
    std::string name;
    std::vector<StackFrame> stacktrace;
    friend bool operator==(const ReportThread&, const ReportThread&) = default;
};

struct DebugImage {
    std::string codeFile;
    friend bool operator==(const DebugImage&, const DebugImage&) = default;
};

struct Breadcrumb {
    ReportLevel level = ReportLevel::info;
    std::string category;
    std::optional<std::string> message;
    Date timestamp = 0;
    friend bool operator==(const Breadcrumb&, const Breadcrumb&) = default;
};

struct Attachment {
    std::string bytes;
    std::string fileName;
    std::string contentType;
    friend bool operator==(const Attachment&, const Attachment&) = default;
};

struct ReportUser {
    std::string ipAddress;
    std::string email;
    std::string userName;
    friend bool operator==(const ReportUser&, const ReportUser&) = default;
};

struct ReportEvent {
    std::string id;
    Date timestamp = 0;
    ReportLevel level = ReportLevel::error;
    std::optional<std::string> message;
    std::string environment;
    std::vector<std::string> fingerprint;
    std::map<std::string, std::string> tags;
    // Each context is a JSON object.
    std::map<std::string, json::Value> contexts;
    std::optional<json::Value> extra;
    std::vector<Breadcrumb> breadcrumbs;
    std::vector<ReportException> exceptions;
    std::vector<ReportThread> threads;
    std::optional<std::vector<StackFrame>> stacktrace;
    std::vector<DebugImage> debugImages;
    std::vector<Attachment> attachments;
    std::optional<ReportUser> user;
    std::string serverName;
    friend bool operator==(const ReportEvent&, const ReportEvent&) = default;
};

// The wire and disk form (attachments base64-encoded).
json::Value toJson(const ReportEvent& event);
// Throws OrvaneError::badResponse for a document that is not an event.
ReportEvent reportEventFromJson(const json::Value& value);

} // namespace orvane
