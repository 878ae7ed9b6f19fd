// The preview page of the main window's left panel: the current item's file name and folder as links, and its
// picture fitted into the page. The picture comes from the desktop's thumbnail cache (read only), else the
// thumbnail embedded in the file, else the file itself through Qt's image readers.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;

namespace qorv {

class TRenInfo;

class TfrmItemPreview final : public QWidget {
    Q_OBJECT

public:
    explicit TfrmItemPreview(QWidget* parent = nullptr);

    void SetUrlOpener(std::function<void(const QUrl&)> opener) { opener_ = std::move(opener); }

    // Shows the item, or empties the panel for none. An item of the path already shown is not read again.
    void SetItem(TRenInfo* item);
    // The id of the item shown; 0 for none.
    std::uint64_t ItemId() const { return itemId_; }
    const QString& FilePath() const { return filePath_; }
    // How many pictures were looked for since the panel was made.
    int LoadCount() const { return loadCount_; }

    QLabel* FileNameLabel() const { return fileName_; }
    QLabel* PathLabel() const { return path_; }
    QLabel* NoPreviewLabel() const { return noPreview_; }
    QLabel* PreviewImage() const { return image_; }
    // The picture shown at its own size; null when there is none.
    const QPixmap& Picture() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool LoadPreview(const TRenInfo& item);
    void ShowNoPreview();
    void PlaceLabels();
    void FitPicture();
    QSize PictureBox() const;

    std::function<void(const QUrl&)> opener_;
    std::uint64_t itemId_ = 0;
    QString filePath_;
    QString folder_;
    int loadCount_ = 0;
    QPixmap picture_;
    bool noPreviewBelowPath_ = false;

    QWidget* top_ = nullptr;
    QLabel* fileName_ = nullptr;
    QLabel* path_ = nullptr;
    QLabel* noPreview_ = nullptr;
    QWidget* client_ = nullptr;
    QLabel* image_ = nullptr;
};

} // namespace qorv
