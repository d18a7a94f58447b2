/*
 * Builds the body by appending raw bytes. Each field or file writes a delimiter line, its headers,
 * a blank line, its content and CRLF. finalized adds the closing delimiter to a copy.
 */
#include "core/http/Multipart.h"

#include "core/common/Uuid.h"

namespace orvane {

// The random UUID makes it unlikely that the boundary appears inside a part's content.
Multipart::Multipart()
    : boundary_("OrvaneBoundary-" + Uuid::random().string())
{
}

void Multipart::append(std::string_view text)
{
    body_.insert(body_.end(), text.begin(), text.end());
}

void Multipart::field(std::string_view name, std::string_view value)
{
    append("--");
    append(boundary_);
    append("\r\nContent-Disposition: form-data; name=\"");
    append(name);
    append("\"\r\n\r\n");
    append(value);
    append("\r\n");
}

void Multipart::file(
    std::string_view name, std::string_view filename, std::string_view mime, std::span<const std::uint8_t> data)
{
    append("--");
    append(boundary_);
    append("\r\nContent-Disposition: form-data; name=\"");
    append(name);
    append("\"; filename=\"");
    append(filename);
    append("\"\r\nContent-Type: ");
    append(mime);
    append("\r\n\r\n");
    body_.insert(body_.end(), data.begin(), data.end());
    append("\r\n");
}

std::string Multipart::contentType() const
{
    return "multipart/form-data; boundary=" + boundary_;
}

std::vector<std::uint8_t> Multipart::finalized() const
{
    std::vector<std::uint8_t> out;
    // The closing delimiter adds the boundary plus six bytes: two dashes before it, two after it,
    // and CRLF.
    out.reserve(body_.size() + boundary_.size() + 6);
    out.insert(out.end(), body_.begin(), body_.end());
    const std::string closing = "--" + boundary_ + "--\r\n";
    out.insert(out.end(), closing.begin(), closing.end());
    return out;
}

} // namespace orvane
