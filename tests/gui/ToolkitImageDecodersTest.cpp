// Thumbnails and previews of the picture kinds the toolkit reads, once the window has registered its readers:
// files made by ImageMagick, a TIFF-based raw photo read through the TIFF reader, and files no reader can
// decode, which get no picture and no message.
#include "gui/main/ToolkitImageDecoders.h"
#include "core/ThumbnailManager.h"
#include "gui/main/ItemPreview.h"
#include "gui/main/QorvMain.h"
#include "platform/ImageDecoders.h"
#include "support/GuiTestEnvironment.h"
#include "support/LoadedItem.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace qorv;

namespace {

// Counts a pixel as red when its red byte (bits 16–23) is above 200 and its green and blue bytes
// are below 60, with alpha ignored, so a pixel that decoding shifts a little still passes.
bool IsRed(std::uint32_t argb) {
    return (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 60 && (argb & 0xFF) < 60;
}

} // namespace

class ToolkitImageDecodersTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindTheToolkitReadsHasAThumbnailAndAPreview() {
        // Every picture here is made by the ImageMagick `convert` command, so without it on the
        // path the test has nothing to read.
        if (QStandardPaths::findExecutable("convert").isEmpty()) QSKIP("ImageMagick missing");
        QTemporaryDir folder;
        // Writes a solid red canvas of the given "WxH" size to the named file, whose extension
        // picks the format; true only when convert exits with 0.
        const auto make = [&folder](const QString& name, const QString& size) {
            return QProcess::execute("convert", {"-size", size, "xc:red", folder.filePath(name)}) == 0;
        };
        QVERIFY(make("b.bmp", "50x40") && make("t.tif", "77x66") && make("g.gif", "30x60") && make("w.webp", "64x32"));
        // The raw photo names are byte copies of the TIFF, in lower and upper case, so they can be
        // read only through the TIFF reader, with the TIFF's 77x66 size.
        QVERIFY(QFile::copy(folder.filePath("t.tif"), folder.filePath("x.nef")));
        QVERIFY(QFile::copy(folder.filePath("t.tif"), folder.filePath("Y.DNG")));

        // The window is made before any item is loaded and kept alive through the loop, since it
        // is what registers the readers.
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        struct Case {
            const char* name;
            int width, height;
        };
        const Case cases[] = {{"b.bmp", 50, 40},  {"t.tif", 77, 66}, {"g.gif", 30, 60},
                              {"w.webp", 64, 32}, {"x.nef", 77, 66}, {"Y.DNG", 77, 66}};
        for (const Case& c : cases) {
            const auto item = test::LoadedItem(folder.filePath(c.name));
            TThumbnailManager manager;
            const TBitmap* thumbnail = manager.GetThumbnail(*item);
            QVERIFY2(thumbnail, c.name);
            // The thumbnail must have exactly the fitted size for the source's width and height,
            // and its centre pixel must still be red.
            const TSize fitted = manager.FitSize(c.width, c.height);
            QCOMPARE(TSize({thumbnail->Width(), thumbnail->Height()}), fitted);
            QVERIFY2(IsRed(thumbnail->Pixel(fitted.Width / 2, fitted.Height / 2)), c.name);

            TfrmItemPreview preview;
            preview.resize(300, 400);
            preview.show();
            preview.SetItem(item.get());
            QVERIFY2(!preview.Picture().isNull(), c.name);
        }
        // The prompter records each message shown; an empty list means no file caused a prompt.
        QVERIFY(prompter.Shown.isEmpty());
    }

    void undecodableFilesHaveNoPictureAndNoMessage() {
        QTemporaryDir folder;
        const auto write = [&folder](const QString& name, const QByteArray& bytes) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // A BMP header announcing a picture whose pixels are missing; TIFF headers pointing past the end.
        QVERIFY(
            write("cut.bmp", QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x10\0\0\0\x10\0\0\0\1\0\x18\0", 30)));
        QVERIFY(write("cut.tif", QByteArray("II*\0\xFF\xFF\0\0", 8)));
        QVERIFY(write("text.nef", "not a raw photo"));
        QVERIFY(write("text.webp", "RIFF\4\0\0\0WEBP"));

        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        // A BMP reader must be registered, so the missing thumbnail and picture below come from
        // failed decoding, not from a format with no reader.
        QVERIFY(ImageDecoders().ForExtension(".bmp"));
        for (const char* name : {"cut.bmp", "cut.tif", "text.nef", "text.webp"}) {
            const auto item = test::LoadedItem(folder.filePath(name));
            TThumbnailManager manager;
            QVERIFY2(!manager.GetThumbnail(*item), name);
            TfrmItemPreview preview;
            preview.resize(300, 400);
            preview.show();
            preview.SetItem(item.get());
            QVERIFY2(preview.Picture().isNull(), name);
        }
        QVERIFY(prompter.Shown.isEmpty());
    }
};

QORV_GUI_TEST_MAIN(ToolkitImageDecodersTest)
#include "ToolkitImageDecodersTest.moc"
