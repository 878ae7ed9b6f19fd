/*
 * Checks DigestHex against known MD5 and SHA-1 results, covering empty input, upper-case output
 * and an embedded zero byte, and checks that FileDigestHex on a file gives the same hex as
 * DigestHex on the same bytes in memory.
 */
#include "platform/FileDigest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace qorv;

struct DigestCase {
    std::string Bytes;
    TDigestAlgorithm Algorithm;
    bool UpperCase;
    std::string Expected;
};

TEST(FileDigest, DigestOfBytesInMemoryMatchesKnownVectors) {
    // The length 3 in std::string("a\0b", 3) keeps the zero byte, which a constructor from a bare
    // char pointer would stop at.
    const DigestCase cases[] = {
        {"", TDigestAlgorithm::MD5, false, "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", TDigestAlgorithm::MD5, true, "900150983CD24FB0D6963F7D28E17F72"},
        {std::string("a\0b", 3), TDigestAlgorithm::MD5, false, "70350f6027bce3713f6b76473084309b"},
        {"abc", TDigestAlgorithm::SHA1, false, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(DigestHex(c.Bytes, c.Algorithm, c.UpperCase), c.Expected) << c.Expected;
}

TEST(FileDigest, FileAndMemoryDigestsAgree) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "qorv-digest-test.bin";
    const std::string bytes(200000, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(FileDigestHex(path.string(), TDigestAlgorithm::MD5, false),
              DigestHex(bytes, TDigestAlgorithm::MD5, false));
    std::filesystem::remove(path);
}
