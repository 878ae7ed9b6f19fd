// The toolkit's image readers as decoders of the engine's registry (platform/ImageDecoders.h): thumbnails of
// every picture kind Qt and its image plugins read, and the bounded reading the preview shares with them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace qorv {

// A picture decoded from an untrusted source fitted into a box of that size (its own size when smaller):
// the header decides, so a picture of more pixels than a bitmap may hold is refused before it is decoded. A
// null image when nothing decodes. Without a format the reader tells it from the content.
QImage ReadLimitedImage(QIODevice& device, QSize box, const QByteArray& format = {});

// Registers one decoder per format the toolkit reads, for the extension of the format's name (".bmp", ".tif",
// ".webp" …), leaving extensions that have a decoder already (JPEG is the engine's own); the TIFF-based raw
// photo extensions reach the ".tif" one through the registry. Calling it again registers only what is missing;
// the formats are asked of the plugins, so the application object must exist.
void RegisterToolkitImageDecoders();

} // namespace qorv
