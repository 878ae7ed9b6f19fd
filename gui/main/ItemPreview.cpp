/*
 * Shows the current item's name and folder as clickable labels in a top strip, with its picture
 * scaled into the area below. SetItem records the item's path, folder and id, then LoadPreview
 * tries three sources in turn (thumbnail cache, the item's reader, the file itself) and stops at
 * the first that yields an image. The picture is kept at its loaded size in picture_, and
 * FitPicture scales it to the image label each time that label resizes. PlaceLabels positions the
 * labels by hand and sets the top strip's height, so it runs after every item change and on every
 * resize.
 */
#include "gui/main/ItemPreview.h"

#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/main/ToolkitImageDecoders.h"
#include "metadata/MetaData.h"
#include "platform/Bitmap.h"
#include "platform/ThumbnailCache.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qorv {

namespace {

constexpr int kMargin = 4;
// Thumbnail caches hold 128, 256, 512 and 1024 pixel pictures; below this a preview is not worth the panel.
constexpr int kSmallestBox = 128;

// Wraps the bitmap's rows as 32-bit ARGB with a stride of width × 4 bytes (a 256-pixel row is 1024
// bytes) without copying; copy() detaches the result so it outlives the bitmap.
QImage ImageOfBitmap(const TBitmap& bitmap) {
    if (bitmap.Empty()) return {};
    const QImage view(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
                      static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
    return view.copy();
}

void SetLinkUnderlined(QLabel* label, bool on) {
    QFont font = label->font();
    font.setUnderline(on);
    label->setFont(font);
}

} // namespace

TfrmItemPreview::TfrmItemPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("PreviewPanel");
    RegisterToolkitImageDecoders();
    // The default opener hands the URL to the desktop; SetUrlOpener replaces it.
    opener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    top_ = new QWidget(this);
    top_->setObjectName("pnlTop");
    fileName_ = new QLabel(top_);
    fileName_->setObjectName("lblFilename");
    path_ = new QLabel(top_);
    path_->setObjectName("lblPath");
    noPreview_ = new QLabel(Tr("lang.lblnopreview", "No preview available"), top_);
    noPreview_->setObjectName("lblNoPreview");
    // The three labels act as links: they show a pointing cursor, and their mouse releases reach
    // eventFilter, which opens the file or the folder.
    for (QLabel* label : {fileName_, path_, noPreview_}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    layout->addWidget(top_);

    client_ = new QWidget(this);
    client_->setObjectName("pnlClient");
    auto* client = new QVBoxLayout(client_);
    client->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    image_ = new QLabel(client_);
    image_->setObjectName("imgPreview");
    image_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // With Ignored, the label takes whatever space the layout gives it rather than the pixmap's
    // size, so scaling the picture to the label never feeds back into the label's size.
    image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    image_->setMinimumSize(1, 1);
    image_->installEventFilter(this);
    image_->hide();
    client->addWidget(image_, 1);
    layout->addWidget(client_, 1);

    // Starts the panel empty: the labels are cleared and "No preview" is shown.
    SetItem(nullptr);
}

void TfrmItemPreview::SetItem(TRenInfo* item) {
    if (item && Q(item->FullPath) == filePath_) {
        // The same file under another item (removed and added again) stays shown; the id follows the item.
        itemId_ = item->Id;
        return;
    }
    itemId_ = item ? item->Id : 0;
    if (item) {
        filePath_ = Q(item->FullPath);
        folder_ = Q(item->Folder);
        // The name is the full path with the folder's length cut from its front; with Folder
        // "/a/b/" and FullPath "/a/b/c.jpg" it reads "c.jpg".
        fileName_->setText(Q(item->FullPath.substr(item->Folder.size())));
        path_->setText(folder_);
    } else {
        filePath_.clear();
        folder_.clear();
        fileName_->clear();
        path_->clear();
    }
    // The labels are underlined only when an item is shown, because eventFilter opens nothing
    // while filePath_ is empty.
    SetLinkUnderlined(fileName_, item != nullptr);
    SetLinkUnderlined(path_, item != nullptr);
    fileName_->setToolTip(fileName_->text());
    path_->setToolTip(path_->text());
    // With an item, "No preview" goes one line under the path; without one, it takes the empty
    // file-name line at the top.
    noPreviewBelowPath_ = item != nullptr;
    if (item && LoadPreview(*item)) {
        image_->show();
        noPreview_->hide();
        FitPicture();
    } else {
        ShowNoPreview();
    }
    // Runs last because showing or hiding noPreview_ changes how tall the top strip must be.
    PlaceLabels();
}

QSize TfrmItemPreview::PictureBox() const {
    // The client's content area less its layout margins, each side raised to at least 128; an area
    // of 100×300 asks for 128×300. This is the size requested from the sources, not the size
    // shown.
    const QSize area = client_->contentsRect().marginsRemoved(client_->layout()->contentsMargins()).size();
    return {std::max(area.width(), kSmallestBox), std::max(area.height(), kSmallestBox)};
}

bool TfrmItemPreview::LoadPreview(const TRenInfo& item) {
    // Counts every attempt to find a picture, whether it succeeds or fails.
    ++loadCount_;
    const QSize box = PictureBox();
    QImage image;
    try {
        if (const auto cached = ReadCachedThumbnail(item.FullPath, box.width(), box.height()))
            image = ImageOfBitmap(*cached);
    } catch (const std::exception&) {
        // A damaged cache entry is no picture; the file itself may still give one.
    }
    // The reader's thumbnail bytes are copied into a QByteArray and decoded through a QBuffer,
    // limited to the box like the file itself.
    if (image.isNull() && item.Reader) {
        try {
            if (const auto stream = item.Reader->ReadThumbnail(item.FullPath)) {
                QByteArray bytes(stream->Bytes().data(), static_cast<qsizetype>(stream->Bytes().size()));
                QBuffer buffer(&bytes);
                if (buffer.open(QIODevice::ReadOnly)) image = ReadLimitedImage(buffer, box);
            }
        } catch (const std::exception&) {
            // The file could not be read again; the next source says the same or has a picture.
        }
    }
    // Only a regular file is opened: reading a pipe or a device would wait for ever.
    if (image.isNull() && item.IsFile && QFileInfo(filePath_).isFile()) {
        QFile file(filePath_);
        if (file.open(QIODevice::ReadOnly)) image = ReadLimitedImage(file, box);
    }
    // The picture is kept unscaled, so each refit starts from the loaded image and repeated
    // resizes do not blur it.
    picture_ = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    return !picture_.isNull();
}

void TfrmItemPreview::ShowNoPreview() {
    picture_ = QPixmap();
    image_->clear();
    image_->hide();
    noPreview_->show();
}

void TfrmItemPreview::PlaceLabels() {
    // The width is at least 1, so the geometry stays valid while the top strip is still unsized.
    const int width = std::max(1, top_->width() - 2 * kMargin);
    const int line = fontMetrics().height() + 2;
    fileName_->setGeometry(kMargin, kMargin, width, line);
    path_->setGeometry(kMargin, kMargin + line, width, line);
    // 2·path.y − fileName.y equals path.y plus one line; with a margin of 4 and a line of 18, the
    // file name sits at 4, the path at 22 and "No preview" at 40.
    const int noPreviewTop = noPreviewBelowPath_ ? 2 * path_->y() - fileName_->y() : fileName_->y();
    noPreview_->setGeometry(kMargin, noPreviewTop, width, line);
    int bottom = path_->geometry().bottom();
    if (!noPreview_->isHidden()) bottom = std::max(bottom, noPreview_->geometry().bottom());
    // The strip reaches the no-preview label only while that label is shown; a path bottom of 39
    // gives a height of 44, and a shown label ending at 57 gives 62.
    top_->setFixedHeight(bottom + 1 + kMargin);
}

void TfrmItemPreview::FitPicture() {
    if (picture_.isNull()) return;
    const QSize area = image_->size();
    // The picture is scaled to the label's size with its aspect ratio kept, enlarging small
    // pictures too; before the label has a usable size, the picture's own size is used.
    image_->setPixmap(picture_.scaled(area.isValid() && !area.isEmpty() ? area : picture_.size(), Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation));
}

void TfrmItemPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceLabels();
}

bool TfrmItemPreview::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release with a file shown opens anything: the name opens the file, and
    // the path or "No preview" opens the folder.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !filePath_.isEmpty()) {
        if (watched == fileName_)
            opener_(QUrl::fromLocalFile(filePath_));
        else if (watched == path_ || watched == noPreview_)
            opener_(QUrl::fromLocalFile(folder_));
    }
    // When the image label resizes, the picture is refitted; the base result is returned so the
    // event still goes on.
    if (watched == image_ && event->type() == QEvent::Resize) FitPicture();
    return QWidget::eventFilter(watched, event);
}

} // namespace qorv
