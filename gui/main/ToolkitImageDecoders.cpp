#include "gui/main/ToolkitImageDecoders.h"

#include "platform/Bitmap.h"
#include "platform/ImageDecoders.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <memory>
#include <string>

namespace qorv {

namespace {

// Qt's own cap on what one image may allocate, in MiB; kMaxBitmapPixels pixels of 4 bytes each.
constexpr int kAllocationLimitMb = static_cast<int>(kMaxBitmapPixels * 4 / (1024 * 1024));

QImage ReadLimited(QImageReader& reader, QSize box) {
    reader.setAllocationLimit(kAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (static_cast<std::int64_t>(size.width()) * size.height() > kMaxBitmapPixels) return {};
        // Decoders that can scale while decoding (JPEG) then never hold the full picture.
        if (!box.isEmpty() && (size.width() > box.width() || size.height() > box.height()))
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    }
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

TBitmap BitmapOfImage(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    TBitmap bitmap(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(bitmap.Row(y), argb.constScanLine(y), static_cast<std::size_t>(argb.width()) * 4);
    return bitmap;
}

// One format of the toolkit. The format is forced rather than guessed, so that the registry's order decides
// which decoder takes content, and a file named ".bmp" holding something else is not read as that.
class TToolkitImageDecoder final : public TImageDecoder {
public:
    explicit TToolkitImageDecoder(QByteArray format) : format_(std::move(format)) {}

    bool Recognizes(std::string_view bytes) const override {
        QByteArray data = RawBytes(bytes);
        QBuffer buffer(&data);
        if (!buffer.open(QIODevice::ReadOnly)) return false;
        QImageReader reader(&buffer, format_);
        reader.setAutoDetectImageFormat(false);
        return reader.canRead();
    }

    TBitmap Decode(std::string_view bytes, int boxWidth, int boxHeight) const override {
        QByteArray data = RawBytes(bytes);
        QBuffer buffer(&data);
        if (!buffer.open(QIODevice::ReadOnly)) throw EImageDecodeError(Message("cannot be read"));
        return Decoded(buffer, boxWidth, boxHeight);
    }

    // Read from the file itself: the toolkit's readers seek and read only what they need.
    TBitmap DecodeFile(const std::string& path, int boxWidth, int boxHeight) const override {
        const QString name = QString::fromStdString(path);
        // Only a regular file is opened: reading a pipe or a device would wait for ever.
        QFile file(name);
        if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
            throw EImageDecodeError("Cannot read picture: " + path);
        return Decoded(file, boxWidth, boxHeight);
    }

private:
    static QByteArray RawBytes(std::string_view bytes) {
        return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    std::string Message(const char* what) const { return format_.toUpper().toStdString() + " data " + what; }

    TBitmap Decoded(QIODevice& device, int boxWidth, int boxHeight) const {
        const QImage image = ReadLimitedImage(device, {boxWidth, boxHeight}, format_);
        if (image.isNull()) throw EImageDecodeError(Message("cannot be decoded"));
        return BitmapOfImage(image);
    }

    QByteArray format_;
};

} // namespace

QImage ReadLimitedImage(QIODevice& device, QSize box, const QByteArray& format) {
    QImageReader reader(&device, format);
    if (!format.isEmpty()) reader.setAutoDetectImageFormat(false);
    return ReadLimited(reader, box);
}

void RegisterToolkitImageDecoders() {
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const std::string extension = "." + format.toLower().toStdString();
        if (!ImageDecoders().ForExtension(extension))
            ImageDecoders().Register(std::make_shared<TToolkitImageDecoder>(format), {extension});
    }
}

} // namespace qorv
