/*
 * Checks Multipart, which keeps file and field parts in call order and renders them with
 * finalized() into a multipart/form-data body. The body is split by a per-builder boundary that
 * contentType() also reports. Each part is "--boundary", CRLF, headers, a blank line, the data and
 * a CRLF, and the body closes with "--boundary--" and a CRLF. finalized() may be called
 * repeatedly, and parts may be added between calls.
 */
#include <regex>

#include <gtest/gtest.h>

#include "core/http/Multipart.h"

using orvane::Multipart;

namespace {

std::string bodyText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(Multipart, TheBoundaryIsAFreshUpperCaseUUIDAfterTheFixedPrefix)
{
    Multipart a;
    Multipart b;
    // The boundary must be the fixed prefix followed by an upper-case UUID, and two builders must
    // get different ones.
    const std::regex form("OrvaneBoundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(a.boundary(), form)) << a.boundary();
    EXPECT_NE(a.boundary(), b.boundary());
    EXPECT_EQ(a.contentType(), "multipart/form-data; boundary=" + a.boundary());
}

TEST(Multipart, ASingleFieldIsFollowedDirectlyByTheClosingLine)
{
    Multipart m;
    m.field("model", "whisper-1");
    const std::string& b = m.boundary();
    EXPECT_EQ(bodyText(m.finalized()),
        "--" + b + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n--" + b + "--\r\n");
}

TEST(Multipart, FilesAndFieldsAreWrittenByteForByteInOrder)
{
    Multipart m;
    // Raw CR, LF and '-' bytes in the data, and quotes and CRLF in the field, are written
    // unescaped.
    const std::vector<std::uint8_t> data = {0x52, 0x00, 0xFF, 0x0D, 0x0A, 0x2D};
    m.file("file", "audio.wav", "audio/wav", data);
    m.field("prompt", "Привет, \"мир\"\r\nline");
    const std::string& b = m.boundary();
    const std::string expected = "--" + b
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\n"
        + std::string("\x52\x00\xFF\x0D\x0A\x2D", 6) + "\r\n--" + b
        + "\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\nПривет, \"мир\"\r\nline\r\n--" + b + "--\r\n";
    EXPECT_EQ(bodyText(m.finalized()), expected);
}

TEST(Multipart, FinalizingLeavesTheBuilderUnchanged)
{
    Multipart m;
    // With no parts, the body is only the closing line.
    EXPECT_EQ(bodyText(m.finalized()), "--" + m.boundary() + "--\r\n");
    m.field("a", "1");
    const auto first = m.finalized();
    EXPECT_EQ(m.finalized(), first);
    m.field("b", "2");
    const std::string second = bodyText(m.finalized());
    // The closing line is last: it starts at the body size minus the boundary length minus 6,
    // counting two leading dashes, two trailing dashes and CRLF.
    EXPECT_EQ(second.find("--" + m.boundary() + "--"), second.size() - m.boundary().size() - 6);
    EXPECT_NE(second.find("name=\"b\""), std::string::npos);
}
