/*
 * Checks the URL helpers. appendingPath joins base and path with exactly one slash. withQuery
 * percent-encodes each value, leaving only letters, digits and "-._~" as they are, and adds with
 * '&' when a query already exists. host returns the host as written, or nullopt when there is
 * none.
 */
#include <gtest/gtest.h>

#include "core/http/URL.h"

using namespace orvane;

TEST(URL, AppendingAPathPutsExactlyOneSlashBetween)
{
    EXPECT_EQ(URL::appendingPath("https://api.openai.com/v1", "audio/transcriptions"),
        "https://api.openai.com/v1/audio/transcriptions");
    EXPECT_EQ(URL::appendingPath("http://127.0.0.1:5/v1/", "listen"), "http://127.0.0.1:5/v1/listen");
    EXPECT_EQ(URL::appendingPath("http://127.0.0.1:5", "/listen"), "http://127.0.0.1:5/listen");
}

TEST(URL, QueryValuesAreEscapedOneByOne)
{
    EXPECT_EQ(URL::withQuery("http://h/listen", {{"keyterm", "C++"}, {"keyterm", "R&D"}, {"q", "a=b c/d?#%"}}),
        "http://h/listen?keyterm=C%2B%2B&keyterm=R%26D&q=a%3Db%20c%2Fd%3F%23%25");
    // Non-ASCII text is encoded per UTF-8 byte: two escapes per letter here.
    EXPECT_EQ(URL::withQuery("http://h/x", {{"t", "ёж"}}), "http://h/x?t=%D1%91%D0%B6");
    EXPECT_EQ(URL::withQuery("http://h/x", {}), "http://h/x");
    EXPECT_EQ(URL::withQuery("http://h/x?a=1", {{"b", "2"}}), "http://h/x?a=1&b=2");
    // An empty value still writes "e=".
    EXPECT_EQ(URL::withQuery("http://h/x", {{"e", ""}, {"safe", "aZ09-._~"}}), "http://h/x?e=&safe=aZ09-._~");
}

TEST(URL, HostIsReadAsWritten)
{
    // The host is not normalized: its letter case and numeric forms stay as written. The user
    // info, port, path, query and fragment are stripped, and an IPv6 host keeps its brackets.
    EXPECT_EQ(URL::host("https://api.deepgram.com/v1"), "api.deepgram.com");
    EXPECT_EQ(URL::host("http://localhost:1234/v1"), "localhost");
    EXPECT_EQ(URL::host("http://127.0.0.1:1234"), "127.0.0.1");
    EXPECT_EQ(URL::host("http://127.1:1234/v1"), "127.1");
    EXPECT_EQ(URL::host("http://0x7f000001/"), "0x7f000001");
    EXPECT_EQ(URL::host("http://user:pw@LOCALHOST:1234/v1?a=b"), "LOCALHOST");
    EXPECT_EQ(URL::host("http://[::1]:1234/v1"), "[::1]");
    EXPECT_EQ(URL::host("http://localhost#x"), "localhost");
    // A string with no scheme and authority, or an empty one, has no host.
    EXPECT_EQ(URL::host("/just/a/path"), std::nullopt);
    EXPECT_EQ(URL::host(""), std::nullopt);
}
