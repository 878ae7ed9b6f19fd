// Outlook messages: compound files written by the test helper with transport headers in the mini stream or in
// regular sectors, drafts without them, attachments with their own, and containers that are damaged.
#include "metadata/document/MsgMeta.h"
#include "metadata/document/EmlMeta.h"

#include "support/CompoundFileWriter.h"
#include "support/ErrorOf.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace qorv::document {
namespace {

using test::CompoundEntry;
using test::CompoundFileWriter;
using ValuesMsg = std::map<std::string, std::string>;

constexpr const char* kHeadersStream = "__substg1.0_007D001F";

const std::string kReceived = "Received: from mx.example.org\r\n"
                              "Subject: Quarterly figures\r\n"
                              "From: \"Doe, Jane\" <jane@example.org>\r\n"
                              "Date: Tue, 1 Jul 2003 10:52:37 +0200\r\n"
                              "\r\n";

std::string Utf16Msg(const std::string& text) {
    return test::Utf16Bytes("", text, true);
}

struct LoadedMsg {
    std::unique_ptr<TMsgMeta> Reader = std::make_unique<TMsgMeta>();
    std::string Error;
    ValuesMsg Own;
    ValuesMsg Email; // the e-mail child's values; empty without a child
};

LoadedMsg LoadMsg(const std::string& bytes) {
    LoadedMsg loaded;
    auto stream = TMemoryReaderStream::View(bytes);
    loaded.Error = test::ErrorOf([&] { loaded.Reader->LoadFromStream(*stream); });
    loaded.Own = {loaded.Reader->Values.Values().begin(), loaded.Reader->Values.Values().end()};
    if (const TEmlMeta* child = loaded.Reader->Children.FindReader<TEmlMeta>())
        loaded.Email = {child->Values.Values().begin(), child->Values.Values().end()};
    return loaded;
}

// The transport headers padded with a header line to exactly `bytes` bytes of UTF-16.
std::string HeadersOfSize(std::size_t bytes) {
    const std::string head = "Subject: Padded\r\nX-Pad: ";
    const std::string tail = "\r\n\r\n";
    return head + std::string(bytes / 2 - head.size() - tail.size(), 'p') + tail;
}

TEST(MsgMeta, ReceivedMessageGivesTheTransportHeadersThroughItsChild) {
    for (const int shift : {9, 12}) {
        SCOPED_TRACE(shift);
        const std::string file = CompoundFileWriter(shift).Write({
            {"__substg1.0_0037001F", Utf16Msg("Quarterly figures")},
            {"__properties_version1.0", std::string(32, '\0')},
            {kHeadersStream, Utf16Msg(kReceived)},
        });
        const LoadedMsg loaded = LoadMsg(file);
        EXPECT_EQ(loaded.Error, "(no error)");
        EXPECT_TRUE(loaded.Own.empty());
        EXPECT_EQ(loaded.Email, (ValuesMsg{{"subject", "Quarterly figures"},
                                           {"from", "\"Doe, Jane\" <jane@example.org>"},
                                           {"fromname", "\"Doe, Jane\""},
                                           {"fromemail", "jane@example.org"},
                                           {"datetime", "2003-07-01T10:52:37+02:00"}}));
        EXPECT_EQ(loaded.Reader->GetValue("FromEmail"), "jane@example.org");
        EXPECT_EQ(loaded.Reader->Children[0].Priority, 1);
    }
}

TEST(MsgMeta, StreamsAtTheCutoffAreReadFromRegularSectorsAndSmallerOnesFromTheMiniStream) {
    for (const std::size_t size : {std::size_t{4094}, std::size_t{4096}, std::size_t{9000}}) {
        SCOPED_TRACE(size);
        const std::string headers = Utf16Msg(HeadersOfSize(size));
        ASSERT_EQ(headers.size(), size);
        for (const int shift : {9, 12}) {
            const LoadedMsg loaded = LoadMsg(CompoundFileWriter(shift).Write({
                {"__substg1.0_1000001F", Utf16Msg("body")},
                {kHeadersStream, headers},
            }));
            EXPECT_EQ(loaded.Error, "(no error)");
            EXPECT_EQ(loaded.Email.count("subject"), 1u) << shift;
        }
    }
}

TEST(MsgMeta, DraftsAndFilesThatAreNoCompoundFileStoreNothing) {
    const std::string draft = CompoundFileWriter().Write({
        {"__substg1.0_0037001F", Utf16Msg("Draft")},
        {kHeadersStream, ""},
        {"__substg1.0_007D001E", "Subject: ANSI headers are not read\r\n"},
    });
    const std::string received = CompoundFileWriter().Write({{kHeadersStream, Utf16Msg(kReceived)}});
    for (const std::string& bytes : {draft, std::string("Subject: not a container\r\n"), std::string(511, '\xD0'),
                                     "\xD0\xCF\x11\xE1" + received.substr(4)}) {
        const LoadedMsg loaded = LoadMsg(bytes);
        EXPECT_EQ(loaded.Error, "(no error)");
        EXPECT_TRUE(loaded.Own.empty());
        EXPECT_EQ(loaded.Reader->Children.Count(), 0u);
    }
}

TEST(MsgMeta, AttachmentHeadersFeedTheSameChildAndTheFirstValueWins) {
    const LoadedMsg loaded = LoadMsg(CompoundFileWriter().Write({
        {kHeadersStream, Utf16Msg("Subject: Outer\r\n\r\n")},
        {"__attach_version1.0_#00000000", "", 1},
        {"__substg1.0_3701000D", "", 1},
        {kHeadersStream, Utf16Msg("Subject: Inner\r\nX-Mailer: Inner mailer\r\n")},
    }));
    EXPECT_EQ(loaded.Reader->Children.Count(), 1u);
    EXPECT_EQ(loaded.Email, (ValuesMsg{{"subject", "Outer"}, {"x-mailer", "Inner mailer"}}));
}

TEST(MsgMeta, NonAsciiHeadersReachTheMailReaderAsSevenBitText) {
    const LoadedMsg loaded = LoadMsg(CompoundFileWriter().Write({{kHeadersStream, Utf16Msg("Subject: Grüße\r\n")}}));
    EXPECT_EQ(loaded.Email.at("subject"), "Gr\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                          "e");
}

// The writer's file for one small stream: header, then sectors 0 FAT (at 512), 1 directory (1024), 2 mini FAT
// (1536), 3 mini stream (2048).
void PutU32Msg(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(MsgMeta, DamagedContainers) {
    const std::string good = CompoundFileWriter().Write({{kHeadersStream, Utf16Msg(kReceived)}});
    struct Case {
        const char* Name;
        std::function<void(std::string&)> Damage;
        bool Fails;
        bool Reads;
    };
    const std::vector<Case> cases = {
        {"sector shift 10", [](std::string& b) { b[30] = 10; }, true, false},
        {"sector shift 31", [](std::string& b) { b[30] = 31; }, true, false},
        {"mini sector shift 7", [](std::string& b) { b[32] = 7; }, true, false},
        {"cut before the directory", [](std::string& b) { b.resize(1024); }, true, false},
        {"FAT sector beyond the end", [](std::string& b) { PutU32Msg(b, 76, 0x00FFFFFF); }, true, false},
        // The directory chain comes back to its own sector: the directory is read once.
        {"directory chain loops", [](std::string& b) { PutU32Msg(b, 512 + 4 * 1, 1); }, false, true},
        // FAT sector 0 marks itself: the FAT's own sector as the first directory sector reads FAT entries as
        // directory bytes, which name nothing.
        {"directory in the FAT sector", [](std::string& b) { PutU32Msg(b, 48, 0); }, false, false},
        // The headers' directory entry (entry 1 of sector 1) starts outside the mini FAT.
        {"headers start outside the mini FAT", [](std::string& b) { PutU32Msg(b, 1024 + 128 + 116, 0xFFFF); }, false,
         false},
        // The mini FAT (sector 2) leads from mini sector 0 to one past the end of the mini stream.
        {"mini chain runs past the mini stream", [](std::string& b) { PutU32Msg(b, 1536, 10); }, false, false},
        // The last mini sector of the headers leads back to the first: the chain ends there.
        {"mini chain loops", [](std::string& b) { PutU32Msg(b, 1536 + 4 * 4, 0); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string bytes = good;
        c.Damage(bytes);
        const LoadedMsg loaded = LoadMsg(bytes);
        EXPECT_EQ(loaded.Error != "(no error)", c.Fails) << loaded.Error;
        EXPECT_EQ(loaded.Email.count("subject"), c.Reads ? 1u : 0u);
    }
}

} // namespace
} // namespace qorv::document
