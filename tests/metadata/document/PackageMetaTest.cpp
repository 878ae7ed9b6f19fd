/*
 * Checks the readers for ZIP-based documents (office packages, OpenDocument and EPUB). Each test
 * builds an archive in a temporary folder with WriteZip, loads it through a reader class or the
 * factory, and compares the resulting keys and values. Most tests also check the exact key count,
 * so any extra key a reader emits fails them. Input that is not an archive, or an XML member that
 * is malformed, must throw TMetaReadError. Keys from members read before the bad one are kept.
 */
#include "metadata/MetaFileFactory.h"
#include "metadata/document/EPubMeta.h"
#include "metadata/document/OOXmlMeta.h"
#include "metadata/document/OdfMeta.h"
#include "metadata/document/ZipPackage.h"
#include "tests/metadata/document/ZipTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qorv::document {
namespace {

using test::TempDir;
using test::WriteZip;
using test::ZipMembers;

// The empty dc:subject gives no key, which the count of nine in the first test confirms. The
// xsi:type attribute on dcterms:modified is not a key either.
const std::string kCore = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
    xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <dc:title>Quarterly Report</dc:title><dc:subject></dc:subject><cp:lastModifiedBy>Ann Lee</cp:lastModifiedBy>
  <cp:revision>7</cp:revision>
  <dcterms:modified xsi:type="dcterms:W3CDTF">2024-03-05T10:20:30Z</dcterms:modified>
</cp:coreProperties>)";

// HeadingPairs holds nested vector and variant elements. Its value is the text of all its
// descendants joined with no separator: "Title" and "1" become "Title1".
const std::string kApp = R"(<?xml version="1.0" encoding="UTF-8"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"
    xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">
  <Application>Writer 9</Application><Pages>3</Pages>
  <HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>
  <vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>
</Properties>)";

// The third property has no name attribute, so it gives no key. The first two give keys named
// exactly by their name attributes.
const std::string kCustom = R"(<?xml version="1.0" encoding="UTF-8"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"
    xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">
  <property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Project"><vt:lpwstr>Apollo</vt:lpwstr></property>
  <property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="client_code"><vt:i4>42</vt:i4></property>
  <property pid="4">no name</property>
</Properties>)";

// Any exception from LoadFromFile reaches the calling test, so this helper is used only where
// loading must succeed.
template <class T> std::unique_ptr<T> LoadFilePackage(const std::string& path) {
    auto reader = std::make_unique<T>();
    reader->LoadFromFile(path);
    return reader;
}

// Nine keys in all: four from core.xml, three from app.xml and two from custom.xml. The
// content-types and document members add none.
TEST(OOXmlMeta, CoreAppAndCustomProperties) {
    TempDir folder;
    const std::string path = WriteZip(folder, "report.docx",
                                      {{"[Content_Types].xml", "<Types/>"},
                                       {"word/document.xml", "<w:document>body text</w:document>"},
                                       {"docProps/app.xml", kApp},
                                       {"docProps/core.xml", kCore},
                                       {"docProps/custom.xml", kCustom}});
    const auto reader = LoadFilePackage<TOOXmlMeta>(path);
    const std::pair<const char*, const char*> expected[] = {
        {"Title", "Quarterly Report"},        {"LastModifiedBy", "Ann Lee"}, {"Revision", "7"},
        {"Modified", "2024-03-05T10:20:30Z"}, {"Application", "Writer 9"},   {"Pages", "3"},
        {"HeadingPairs", "Title1"},           {"Project", "Apollo"},         {"client_code", "42"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reader->GetValue(key), value) << key;
    // This equality is what proves that the empty subject and the unnamed custom property add
    // nothing.
    EXPECT_EQ(reader->Values.Count(), std::size(expected));
    // The custom name is shown as the file writes it, not normalised.
    bool writtenName = false;
    // Display lines take the form "key=value", so the raw custom name must appear with its value.
    for (const std::string& line : reader->Values.GetDisplayList())
        writtenName = writtenName || line == "client_code=42";
    EXPECT_TRUE(writtenName);
}

TEST(OOXmlMeta, ThroughTheReaderTable) {
    TempDir folder;
    // The archive holds only core.xml, which is enough for the factory-made reader to give a
    // title.
    const std::string path = WriteZip(folder, "sheet.xlsm", {{"docProps/core.xml", kCore}});
    // The factory chooses the reader by extension: the macro-enabled spreadsheet extension must
    // map to TOOXmlMeta.
    const auto reader = TMetaFileFactory::CreateReader(".xlsm");
    ASSERT_TRUE(reader);
    reader->LoadFromFile(path);
    EXPECT_EQ(reader->ClassName(), "TOOXmlMeta");
    EXPECT_EQ(reader->GetValue("Title"), "Quarterly Report");
}

TEST(OOXmlMeta, DamagedPackages) {
    TempDir folder;
    // Not a ZIP archive: the error ends the reading before any key.
    TOOXmlMeta notZip;
    // The bytes start with the ZIP local-header signature but are not a valid archive. The
    // signature alone must not be accepted, and no key may be stored.
    EXPECT_THROW(notZip.LoadFromFile(folder.WriteFile("fake.docx", "PK\x03\x04 but not really a package")),
                 TMetaReadError);
    EXPECT_EQ(notZip.Values.Count(), 0u);
    TOOXmlMeta folderItself;
    // A directory named like a package also fails with TMetaReadError rather than some other
    // exception.
    EXPECT_THROW(folderItself.LoadFromFile(folder.MakeDir("dir.docx")), TMetaReadError);

    // No property members: no keys and no error.
    EXPECT_EQ(
        LoadFilePackage<TOOXmlMeta>(WriteZip(folder, "bare.docx", {{"word/document.xml", "<a/>"}}))->Values.Count(),
        0u);

    // A malformed member ends the reading; the members read before it keep their keys.
    TOOXmlMeta broken;
    // app.xml is written before core.xml. The reader goes in archive order, so Application is
    // stored before the cut-off core.xml stops the reading.
    const std::string path =
        WriteZip(folder, "broken.docx", {{"docProps/app.xml", kApp}, {"docProps/core.xml", "<cp:core><dc:title>"}});
    EXPECT_THROW(broken.LoadFromFile(path), TMetaReadError);
    EXPECT_EQ(broken.GetValue("Application"), "Writer 9");
}

TEST(OOXmlMeta, OversizedMemberIsPassedOver) {
    TempDir folder;
    // The padding alone equals kMaxZipMemberSize, so with the surrounding markup the member is
    // larger than the limit. It is skipped without error, and the next member, app.xml, is still
    // read.
    const std::string huge = "<cp:coreProperties><dc:title>Big</dc:title><pad>" +
                             std::string(static_cast<std::size_t>(kMaxZipMemberSize), ' ') +
                             "</pad></cp:coreProperties>";
    const auto reader = LoadFilePackage<TOOXmlMeta>(
        WriteZip(folder, "big.docx", {{"docProps/core.xml", huge}, {"docProps/app.xml", kApp}}));
    // The skipped member contributes nothing, not even the title at its start.
    EXPECT_EQ(reader->GetValue("Title"), "");
    EXPECT_EQ(reader->GetValue("Pages"), "3");
}

// The OpenDocument meta member. Only the first of the two keywords is kept. The whitespace-only
// description and the empty table-count attribute give no keys. The image-count of "0" is kept.
// The expected count of ten in the next test checks all of this.
const std::string kOdfMeta = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/"
    office:version="1.3">
  <office:meta>
    <meta:generator>Office/7.4</meta:generator><dc:title>Minutes</dc:title>
    <meta:initial-creator>Bo Chan</meta:initial-creator><meta:creation-date>2023-11-02T09:00:00</meta:creation-date>
    <meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword>
    <meta:editing-cycles>4</meta:editing-cycles><dc:description>  </dc:description>
    <meta:user-defined meta:name="Owner">Team A</meta:user-defined>
    <meta:document-statistic meta:page-count="3" meta:word-count="512" meta:table-count="" meta:image-count="0"/>
  </office:meta>
</office:document-meta>)";

TEST(OdfMeta, PropertiesAndStatistics) {
    TempDir folder;
    const std::string path = WriteZip(folder, "minutes.odt",
                                      {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                       {"content.xml", "<office:document-content/>"},
                                       {"meta.xml", kOdfMeta}});
    // The mimetype and content.xml members are present but only meta.xml supplies keys.
    const auto reader = LoadFilePackage<TOdfMeta>(path);
    const std::pair<const char*, const char*> expected[] = {
        {"Generator", "Office/7.4"},   {"Title", "Minutes"},
        {"InitialCreator", "Bo Chan"}, {"CreationDate", "2023-11-02T09:00:00"},
        {"Keyword", "alpha"},          {"EditingCycles", "4"},
        {"UserDefined", "Team A"},     {"PageCount", "3"},
        {"WordCount", "512"},          {"ImageCount", "0"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reader->GetValue(key), value) << key;
    // Ten keys: office:version and the repeated keyword add none.
    EXPECT_EQ(reader->Values.Count(), std::size(expected));
}

TEST(OdfMeta, DamagedAndEmptyPackages) {
    TempDir folder;
    TOdfMeta notZip;
    // Plain XML under a package extension is not an archive and throws before any parsing.
    EXPECT_THROW(notZip.LoadFromFile(folder.WriteFile("plain.ods", "<office:document-meta/>")), TMetaReadError);
    // An archive without meta.xml is not an error; it simply gives no keys.
    EXPECT_EQ(LoadFilePackage<TOdfMeta>(WriteZip(folder, "none.odp", {{"content.xml", "<a/>"}}))->Values.Count(), 0u);
    TOdfMeta malformed;
    EXPECT_THROW(malformed.LoadFromFile(WriteZip(folder, "bad.odt", {{"meta.xml", "<office:document-meta><a>"}})),
                 TMetaReadError);
}

// Wraps the given metadata children in a package document. A comment and a manifest with text come
// before the metadata element, so the reader must skip both and take only the metadata element's
// children.
std::string PackageDocument(const std::string& metadata) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by a test -->
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">
  <!-- the manifest first -->
  <manifest><item id="c1" href="c1.xhtml" media-type="application/xhtml+xml">not metadata</item></manifest>
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">)" +
           metadata + R"(</metadata>
</package>)";
}

TEST(EPubMeta, FirstValuesOfTheMetadataElement) {
    TempDir folder;
    // There are two creators, two meta elements (one with a property attribute, one with name and
    // content) and an empty subject. Only Title, the first Creator and Language become keys.
    const std::string opf = PackageDocument(
        "<dc:title>The Voyage</dc:title><dc:creator id='a'>First Author</dc:creator>"
        "<dc:creator>Second Author</dc:creator><dc:language>en</dc:language>"
        "<meta property='dcterms:modified'>2024-01-01T00:00:00Z</meta><meta name='cover' content='img'/>"
        "<dc:subject></dc:subject>");
    const auto reader = LoadFilePackage<TEPubMeta>(
        WriteZip(folder, "book.epub", {{"mimetype", "application/epub+zip"}, {"OEBPS/content.opf", opf}}));
    EXPECT_EQ(reader->GetValue("Title"), "The Voyage");
    EXPECT_EQ(reader->GetValue("Creator"), "First Author");
    EXPECT_EQ(reader->GetValue("Language"), "en");
    // Three keys: the second creator, both meta forms and the empty subject add none.
    EXPECT_EQ(reader->Values.Count(), 3u);
}

// Only two fixed, case-sensitive member paths are treated as the package document.
TEST(EPubMeta, WhichPackageDocumentsAreRead) {
    TempDir folder;
    const std::string first = PackageDocument("<dc:title>From epub</dc:title>");
    const std::string second = PackageDocument("<dc:title>From OEBPS</dc:title><dc:publisher>P</dc:publisher>");
    // Both fixed places are read in archive order, the first one's values winning.
    const auto both = LoadFilePackage<TEPubMeta>(
        WriteZip(folder, "both.epub", {{"epub/content.opf", first}, {"OEBPS/content.opf", second}}));
    EXPECT_EQ(both->GetValue("Title"), "From epub");
    EXPECT_EQ(both->GetValue("Publisher"), "P");
    // Elsewhere, or under another name, the package document is not looked for.
    const auto elsewhere = LoadFilePackage<TEPubMeta>(WriteZip(
        folder, "ops.epub", {{"OPS/content.opf", first}, {"content.opf", first}, {"oebps/content.opf", first}}));
    EXPECT_EQ(elsewhere->Values.Count(), 0u);
    // A prefixed metadata element is not the one read.
    const auto prefixed = LoadFilePackage<TEPubMeta>(WriteZip(
        folder, "prefixed.epub",
        {{"OEBPS/content.opf", "<opf:package><opf:metadata><dc:title>T</dc:title></opf:metadata></opf:package>"}}));
    EXPECT_EQ(prefixed->Values.Count(), 0u);

    TEPubMeta malformed;
    // An unclosed package document throws TMetaReadError, as the other formats do.
    EXPECT_THROW(malformed.LoadFromFile(WriteZip(folder, "bad.epub", {{"OEBPS/content.opf", "<package><metadata>"}})),
                 TMetaReadError);
    TEPubMeta notZip;
    EXPECT_THROW(notZip.LoadFromFile(folder.WriteFile("text.epub", "just text")), TMetaReadError);
}

} // namespace
} // namespace qorv::document
