// Mail headers: the stored fields of header blocks, encoded words, date texts and address lists, and where the
// header block ends.
#include "metadata/document/EmlMeta.h"

#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>

namespace qorv::document {
namespace {

using ValuesEml = std::map<std::string, std::string>;

ValuesEml LoadEml(const std::string& message) {
    TEmlMeta reader;
    auto stream = TMemoryReaderStream::View(message);
    EXPECT_EQ(test::ErrorOf([&] { reader.LoadFromStream(*stream); }), "(no error)");
    return {reader.Values.Values().begin(), reader.Values.Values().end()};
}

TEST(EmlMeta, StoredFieldsOfHeaderLines) {
    const std::vector<std::pair<std::string, ValuesEml>> cases = {
        {"Subject: =?iso-8859-1?Q?Gr=FC=DFe?=", {{"subject", "Grüße"}}},
        {"Subject: =?UTF-8?B?SGVsbG8=?=", {{"subject", "Hello"}}},
        {"DATE: 1 Jan 2024 00:00:00 -0500", {{"datetime", "2024-01-01T00:00:00-05:00"}}},
        {"Date: Mon, 1 Jan 2024 10:00 +0100", {{"datetime", "Mon, 1 Jan 2024 10:00 +0100"}}},
        {"From: John <jd>", {{"from", "John <jd>"}, {"fromname", "John"}, {"fromemail", "jd"}}},
        {"To: <jd>", {{"to", "<jd>"}, {"toname", "jd"}, {"toemail", "jd"}}},
        {"To: A <a>, B <b>", {{"to", "A <a>, B <b>"}, {"toname", "A,B"}, {"toemail", "a,b"}}},
        {"Cc: \"Doe, John\" <jd@x.org>, ann@x.org",
         {{"cc", "\"Doe, John\" <jd@x.org>, ann@x.org"},
          {"ccname", "\"Doe, John\",ann@x.org"},
          {"ccemail", "jd@x.org,ann@x.org"}}},
        // Parts without an address are left out; a "<" without a ">" after it is no address bracket.
        {"Bcc: , <>, x <y", {{"bcc", ", <>, x <y"}, {"bccname", "x <y"}, {"bccemail", "x <y"}}},
        {"Subject: first\nSubject: second", {{"subject", "first"}}},
        {"X-Priority: 1\nMessage-ID: <a@b>\nX-Mailer: Mailer 2.0", {{"x-mailer", "Mailer 2.0"}}},
        {"Thread-Topic: Hello\n World\n\tagain", {{"thread-topic", "HelloWorldagain"}}},
        // Line ends of every kind; the last line needs none.
        {"Subject: a\r\nX-Mailer: b\rTo: c\nCc: d",
         {{"subject", "a"},
          {"x-mailer", "b"},
          {"to", "c"},
          {"toname", "c"},
          {"toemail", "c"},
          {"cc", "d"},
          {"ccname", "d"},
          {"ccemail", "d"}}},
        // The header block ends at the first empty line and at the first line that is no header.
        {"Subject: a\r\n\r\nX-Mailer: b", {{"subject", "a"}}},
        {"Subject: a\nnot a header\nX-Mailer: b", {{"subject", "a"}}},
        {":Subject: a", {}},
        {"\nSubject: a", {}},
        // An invalid date is left unset and the headers after it are still read.
        {"Date: 30 Feb 2024 10:00:00 +0000\nSubject: after", {{"subject", "after"}}},
        {"Subject: Gr\xFC\xDF"
         "e",
         {{"subject", "Gr\xEF\xBF\xBD\xEF\xBF\xBD"
                      "e"}}},
        {"Subject:    ", {}},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(LoadEml(message), expected) << message;
}

TEST(EmlMeta, EncodedWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=?utf-8?q?a?= =?utf-8?q?b?=", "a b"},
        {"Re: =?UTF-8?Q?caf=C3=A9_au_lait?= now", "Re: café au lait now"},
        {"=?windows-1252?B?gA==?=", "€"},
        {"=?utf-8?Q?x=ZZy=4?=", "x?y=4"},
        {"=?utf-8?Q?end=?=", "end="},
        {"=?no-such-charset?Q?=41?=", "A"},
        {"=?utf-8?X?abc?=", "=?utf-8?X?abc?="},
        {"=?utf-8?Q?a?b?=", "=?utf-8?Q?a?b?="},
        {"=?utf-8?Q?unterminated", "=?utf-8?Q?unterminated"},
        {"plain =? text", "plain =? text"},
        {"=?utf-8?B?SGVs\nbG8?=", "Hello"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DecodeEncodedWords(value), expected) << value;
}

TEST(EmlMeta, MailDates) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Tue, 1 Jul 2003 10:52:37 +0200", "2003-07-01T10:52:37+02:00"},
        {"Tue,  1  JUL  2003  10:52:37  GMT", "2003-07-01T10:52:37+00:00"},
        {"1 Jul 2003 10:52:37 +0530 (IST)", "2003-07-01T10:52:37+05:30"},
        {"29 Feb 2024 23:59:59 -1", "2024-02-29T23:59:59-01:00"},
        {"1 Jul 2003 10:52:37", "1 Jul 2003 10:52:37"},
        {"1 Jul 2003 10:52 +0200", "1 Jul 2003 10:52 +0200"},
        {"1 Jul 2003 10:52:37:00 +0200", "1 Jul 2003 10:52:37:00 +0200"},
        {"1 Juli 2003 10:52:37 +0200", std::nullopt},
        {"0 Jul 2003 10:52:37 +0200", std::nullopt},
        {"x Jul 2003 10:52:37 +0200", std::nullopt},
        {"1 Jul 2003 24:00:00 +0200", std::nullopt},
        {"29 Feb 2023 10:00:00 +0000", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(MailDateToIso(value), expected) << value;
}

// The header block is read in pieces: a CR LF split between two of them is one line end.
TEST(EmlMeta, LineEndSplitBetweenReadPieces) {
    const std::string first = "Subject: " + std::string(64 * 1024 - 10, 'x') + "\r";
    ASSERT_EQ(first.size(), 64u * 1024u);
    const ValuesEml values = LoadEml(first + "\nX-Mailer: m\r\n");
    EXPECT_EQ(values.at("x-mailer"), "m");
    EXPECT_EQ(values.at("subject").size(), 64u * 1024u - 10u);
}

// Header lines of exactly `bytes` bytes that store nothing.
std::string Padding(std::size_t bytes) {
    std::string lines;
    while (bytes > 0) {
        const std::size_t length = std::min<std::size_t>(bytes, 1000);
        // A remainder too short for a line of its own goes into this one.
        const std::size_t next = bytes - length < 10 ? bytes : length;
        lines += "X-Pad: " + std::string(next - 9, 'p') + "\r\n";
        bytes -= next;
    }
    return lines;
}

// Only the first MiB is read as the header block: a field that ends at the cap is read, one after it is not.
TEST(EmlMeta, HeaderBlockIsReadUpToOneMiB) {
    const std::string subject = "Subject: s\r\n";
    const std::size_t cap = std::size_t{1} << 20;
    for (const std::size_t before : {cap - subject.size(), cap}) {
        const std::string head = Padding(before);
        ASSERT_EQ(head.size(), before);
        const ValuesEml values = LoadEml(head + subject + "\r\nbody");
        EXPECT_EQ(values.count("subject"), before == cap ? 0u : 1u) << before;
    }
}

} // namespace
} // namespace qorv::document
