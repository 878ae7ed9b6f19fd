// A metadata key reaches a new name through a tag as soon as a reader stores it, through the whole program: a
// copy of qorvc with a test-only reader for ".qorvmeta" files ("key=value" lines, read as audio).
#include "QorvcFixture.h"

#include <filesystem>
#include <fstream>

namespace qorv::e2e {
namespace {

class QorvcMetadataTagsTest : public QorvcTest {
protected:
    QorvcMetadataTagsTest() { program_ = QORVC_TEST_READER_PATH; }
};

TEST_F(QorvcMetadataTagsTest, TagsNamingMetadataKeysReadTheReadersValues) {
    Write("list.qorv", NewNameList("<Artist> - <Title> (<Track>)<Comment|>"));
    Write("a.qorvmeta", "artist=Band\nsong_title=ignored\ntitle=Song\ntracknumber=3/12\n");
    // Reading stops on the damaged line; what was read before it stays, and the item is fine.
    Write("b.qorvmeta", "artist=Other\ntitle=Half\n!\ncomment=never read\n");
    const RunResult result = Run({"-e", "list.qorv", "-f", "a.qorvmeta;b.qorvmeta"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("Band - Song (3).qorvmeta")) << result.Out;
    EXPECT_TRUE(Exists("Other - Half ().qorvmeta")) << result.Out;
}

// A value from a file may hold anything; what reaches a name is valid UTF-8 without control characters.
TEST_F(QorvcMetadataTagsTest, ValuesFromFilesAreCleanedBeforeTheyReachANewName) {
    Write("list.qorv", NewNameList("<Title>"));
    Write("a.qorvmeta", std::string("title=a\tb\xff" "c\x01" "d\0hidden\n", 20));
    const RunResult result = Run({"-e", "list.qorv", "-f", "a.qorvmeta"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("a b\xEF\xBF\xBD" "c d.qorvmeta")) << result.Out;
}

TEST_F(QorvcMetadataTagsTest, TheKindOfSwitchedOffReaderGivesEmptyValues) {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFolder() + "config.json") << R"({"music.dontanalyze": true})";
    Write("list.qorv", NewNameList("<Artist|none>"));
    Write("a.qorvmeta", "artist=Band\n");
    const RunResult result = Run({"-e", "list.qorv", "-f", "a.qorvmeta"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("none.qorvmeta")) << result.Out;
}

} // namespace
} // namespace qorv::e2e
