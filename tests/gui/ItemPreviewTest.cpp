// The item preview panel: where "No preview available" stands, which source gives the picture (the desktop's
// thumbnail cache, never written; the embedded thumbnail; the file itself), that the same item is not read
// twice, and that a picture header asking for too many pixels is refused before decoding.
#include "gui/main/ItemPreview.h"
#include "gui/core/GuiText.h"
#include "gui/main/ToolkitImageDecoders.h"
#include "platform/ThumbnailCache.h"
#include "support/GuiTestEnvironment.h"
#include "support/LoadedItem.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace qorv;
using qorv::test::LoadedItem;

namespace {

// The format follows the file's extension. An empty string signals a failed save, so callers check
// isEmpty.
QString SavePicture(const QString& path, QColor color, QSize size = {300, 200}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

// The colour in the middle of the panel's picture.
QColor MiddleColor(const TfrmItemPreview& panel) {
    // The centre pixel falls inside the picture however it is fitted, so it shows which source was
    // drawn.
    const QImage image = panel.Picture().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A tolerance of 40 per channel absorbs scaling and compression; (230, 20, 10) is still near pure
// red.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Lists files recursively, so the cache can be compared before and after a preview.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

quint32 Crc32(const QByteArray& bytes) {
    // This is the CRC-32 that PNG uses: the register starts as all ones, bits are processed least
    // significant first, and the result is inverted at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds a chunk as the data's length (big-endian, not counting the type), then the type and data,
// then the CRC over type plus data. An empty IEND chunk comes to 12 bytes.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return chunk + body + crc;
}

} // namespace

class ItemPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void noPreviewStandsAtTheTopWithoutAnItemAndBelowTheFolderWithOne() {
        QTemporaryDir folder;
        TfrmItemPreview panel;
        panel.resize(300, 400);
        panel.show();
        QVERIFY(panel.FileNameLabel()->text().isEmpty());
        QVERIFY(panel.PathLabel()->text().isEmpty());
        QVERIFY(panel.NoPreviewLabel()->isVisible());
        // With no item, "No preview available" sits on the file name's line.
        QCOMPARE(panel.NoPreviewLabel()->y(), panel.FileNameLabel()->y());

        QFile text(folder.path() + "/notes.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture here");
        text.close();
        const auto item = LoadedItem(text.fileName());
        panel.SetItem(item.get());
        QCOMPARE(panel.FileNameLabel()->text(), QString("notes.txt"));
        QCOMPARE(panel.PathLabel()->text(), folder.path() + "/");
        QVERIFY(panel.NoPreviewLabel()->isVisible());
        QVERIFY(!panel.PreviewImage()->isVisible());
        QVERIFY(panel.PathLabel()->y() > panel.FileNameLabel()->y());
        // With an item, the label sits one line step below the path: with the file name at 10 and
        // the path at 30, it lands at 50.
        QCOMPARE(panel.NoPreviewLabel()->y(), 2 * panel.PathLabel()->y() - panel.FileNameLabel()->y());

        // "No preview available" opens the folder, as the folder line does.
        QList<QUrl> opened;
        panel.SetUrlOpener([&opened](const QUrl& url) { opened << url; });
        QTest::mouseClick(panel.NoPreviewLabel(), Qt::LeftButton);
        QTest::mouseClick(panel.FileNameLabel(), Qt::LeftButton);
        // Clicking the no-preview label opens the folder, and clicking the file name opens the
        // file.
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(folder.path() + "/"), QUrl::fromLocalFile(text.fileName())}));

        panel.SetItem(nullptr);
        QVERIFY(panel.FilePath().isEmpty());
        QCOMPARE(panel.NoPreviewLabel()->y(), panel.FileNameLabel()->y());
        QTest::mouseClick(panel.FileNameLabel(), Qt::LeftButton);
        // With the item cleared, clicking the file name opens nothing more.
        QCOMPARE(opened.size(), 2);
    }

    void pictureOfTheFileFittedAndNotReadTwice() {
        QTemporaryDir folder;
        // A 3:1 picture, so after fitting its width should stay about three times its height.
        const QString path = SavePicture(folder.path() + "/red.png", Qt::red, {900, 300});
        QVERIFY(!path.isEmpty());
        TfrmItemPreview panel;
        panel.resize(300, 400);
        panel.show();
        const auto item = LoadedItem(path);
        panel.SetItem(item.get());
        QVERIFY(panel.PreviewImage()->isVisible());
        QVERIFY(!panel.NoPreviewLabel()->isVisible());
        QVERIFY(Near(MiddleColor(panel), Qt::red));
        // Fitted into the picture area, the sides in their proportion.
        const QSize shown = panel.PreviewImage()->pixmap().size();
        QVERIFY(shown.width() <= panel.PreviewImage()->width());
        QVERIFY(std::abs(shown.width() - 3 * shown.height()) <= 3);
        QCOMPARE(panel.LoadCount(), 1);
        panel.SetItem(item.get());
        // Setting the same item again does not read it a second time.
        QCOMPARE(panel.LoadCount(), 1);
    }

    void cachedThumbnailComesFirstAndTheCacheIsNeverWritten() {
        QTemporaryDir folder;
        const QString path = SavePicture(folder.path() + "/photo.png", Qt::red);
        QVERIFY(!path.isEmpty());
        TfrmItemPreview panel;
        panel.resize(300, 400);
        panel.show();

        // A fresh cache entry, as a file manager leaves it: the file's URI and modification time.
        const std::string uri = ThumbnailUriOf(S(path));
        QVERIFY(!uri.empty());
        const std::vector<std::string> candidates = CachedThumbnailPaths(uri, 128, 128);
        QVERIFY(!candidates.empty());
        const QString cached = Q(candidates.front());
        QDir().mkpath(QFileInfo(cached).path());
        QImage thumbnail(128, 85, QImage::Format_RGB32);
        thumbnail.fill(Qt::green);
        thumbnail.setText("Thumb::URI", Q(uri));
        // The stored time is in whole seconds, the same form used in the entry's modification
        // check.
        thumbnail.setText("Thumb::MTime", QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
        QVERIFY(thumbnail.save(cached, "PNG"));
        // The parent of the entry's folder, so any entry written beside it in another size folder
        // would also be noticed.
        const QString cacheRoot = QFileInfo(cached).path() + "/..";
        const QStringList cacheFiles = FilesUnder(cacheRoot);
        const QDateTime cacheTime = QFileInfo(cached).lastModified();

        const auto item = LoadedItem(path);
        panel.SetItem(item.get());
        // Green rather than red shows that the cache entry was used instead of the file.
        QVERIFY(Near(MiddleColor(panel), Qt::green));

        // A file without an entry is read itself, and nothing is added to the cache.
        const QString other = SavePicture(folder.path() + "/other.png", Qt::blue);
        const auto otherItem = LoadedItem(other);
        panel.SetItem(otherItem.get());
        QVERIFY(Near(MiddleColor(panel), Qt::blue));
        QCOMPARE(FilesUnder(cacheRoot), cacheFiles);
        QCOMPARE(QFileInfo(cached).lastModified(), cacheTime);

        // Once the file changed, its entry is stale and the file is read itself.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moving the modification time 10 seconds later makes the stored MTime disagree, so the
        // entry counts as stale.
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(10), QFileDevice::FileModificationTime));
        file.close();
        // A new panel starts with no item read, so it must look up the sources again.
        TfrmItemPreview another;
        another.resize(300, 400);
        another.show();
        another.SetItem(item.get());
        QVERIFY(Near(MiddleColor(another), Qt::red));
    }

    void embeddedThumbnailBeforeTheFileItself() {
        if (QStandardPaths::findExecutable("exiftool").isEmpty()) QSKIP("exiftool missing");
        QTemporaryDir folder;
        const QString thumbnail = SavePicture(folder.path() + "/thumb.jpg", Qt::blue, {160, 120});
        const QString path = SavePicture(folder.path() + "/photo.jpg", Qt::red, {640, 480});
        QVERIFY(!thumbnail.isEmpty() && !path.isEmpty());
        QProcess exifTool;
        // Embeds the blue picture as the red photo's EXIF thumbnail.
        exifTool.start("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumbnail, path});
        QVERIFY(exifTool.waitForFinished(30000) && exifTool.exitCode() == 0);
        TfrmItemPreview panel;
        panel.resize(300, 400);
        panel.show();
        const auto item = LoadedItem(path);
        QVERIFY(item->Reader && item->Reader->HasThumbnail());
        panel.SetItem(item.get());
        // Blue shows that the embedded thumbnail is taken before the file's own pixels.
        QVERIFY(Near(MiddleColor(panel), Qt::blue));
    }

    void picturesTooLargeForABitmapAreRefusedFromTheirHeader() {
        // A PNG header claiming 100000 × 100000 pixels, with no pixel data behind it.
        const QByteArray header("\x89PNG\r\n\x1a\n", 8);
        // The 13 IHDR bytes are width, height, bit depth and colour type; compression, filter and
        // interlace stay zero.
        QByteArray ihdr(13, '\0');
        qToBigEndian<quint32>(100000, ihdr.data());
        qToBigEndian<quint32>(100000, ihdr.data() + 4);
        ihdr[8] = 8; // bit depth
        ihdr[9] = 2; // RGB
        QByteArray png = header + PngChunk("IHDR", ihdr) + PngChunk("IEND", {});
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Null because the header alone is refused, since the picture has no pixel data to decode.
        QVERIFY(ReadLimitedImage(buffer, {256, 256}).isNull());

        // A sound picture is decoded and fitted into the box.
        QImage small(400, 100, QImage::Format_RGB32);
        small.fill(Qt::yellow);
        QByteArray bytes;
        QBuffer out(&bytes);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(small.save(&out, "PNG"));
        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The 400 × 100 picture is scaled by 0.5 to fit 200 × 200, which gives 200 × 50.
        QCOMPARE(ReadLimitedImage(in, {200, 200}).size(), QSize(200, 50));
    }
};

QORV_GUI_TEST_MAIN(ItemPreviewTest)
#include "ItemPreviewTest.moc"
