// The item details page of the main window's left panel: the current item's name, folder and file type, and a
// table of its metadata by group (merged, per reader, CSV, file facts, ExifTool), with a filter, the tag text
// of the selected row, copying, and changing one ExifTool value. The rows themselves come from
// gui/core/ItemDetailsRows.
#pragma once

#include "gui/core/ItemDetailsRows.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace qorv {

class TRenInfo;
class TRunContext;

class TfrmItemDetails final : public QWidget {
    Q_OBJECT

public:
    // Writes one field of one file; false when it was not written. The ExifTool bridge by default.
    using TFieldWriter =
        std::function<bool(const std::string& path, const std::string& field, const std::string& value)>;

    static constexpr int kFilterDelayMs = 200;

    explicit TfrmItemDetails(QWidget* parent = nullptr);
    ~TfrmItemDetails() override;

    // How the panel finds its item again by id (borrowed context and resolver; set before the first item).
    void SetResolver(TItemResolver resolver) { resolver_ = std::move(resolver); }
    void SetRunContext(TRunContext& context) { context_ = &context; }
    void SetFieldWriter(TFieldWriter writer) { writer_ = std::move(writer); }
    // Where files, folders and the web site are opened (the desktop by default; tests record them).
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { opener_ = std::move(opener); }

    // Shows the item, or clears the panel for none. The item already shown is not read again.
    void SetItem(TRenInfo* item);
    // The id of the item shown; 0 for none.
    std::uint64_t ItemId() const { return itemId_; }
    // The item shown while it lives; null for none or when it is gone.
    TRenInfo* Item() const;

    void FillGroups();
    void ShowGroup();
    void FilterRows();
    // The rows of the chosen group, unfiltered.
    const TDetailRows& Rows() const { return rows_; }
    const TDetailGroup* CurrentGroup() const;

    // The commands of the table's menu and the copy button.
    void CopyTag();
    void CopyCell();
    void CopyTable();
    // Asks for a new value of the current row's ExifTool field and writes it.
    void ChangeValue();
    // Enables the menu's entries for the current row, as when the menu opens.
    void UpdatePopup();

    QLabel* FileNameLabel() const { return fileName_; }
    QLabel* DirectoryLabel() const { return directory_; }
    QLabel* Picture() const { return picture_; }
    QWidget* MetadataBlock() const { return metadataBlock_; }
    QComboBox* GroupCombo() const { return group_; }
    QLineEdit* FilterEdit() const { return filter_; }
    QTableWidget* Table() const { return table_; }
    QWidget* MessagePanel() const { return messagePanel_; }
    QLabel* MessageLabel() const { return message_; }
    QWidget* TagBar() const { return tagBar_; }
    QLineEdit* TagEdit() const { return tagEdit_; }
    QPushButton* CopyTagButton() const { return copyTag_; }
    QWidget* ExifToolBar() const { return exifToolBar_; }
    QAction* ChangeValueAction() const { return changeValue_; }

signals:
    // After every filtering of the table.
    void rowsFiltered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowItem(TRenInfo& item);
    void ClearDetails();
    void SetClickable(QLabel* label, bool clickable);
    void ShowTagOfRow(int row);
    void ShowPopup(const QPoint& at);
    void LabelClicked(QLabel* label);
    TRunContext& Context();
    TDetailRow CurrentRow() const;

    TItemResolver resolver_;
    TRunContext* context_ = nullptr;
    std::unique_ptr<TRunContext> ownContext_;
    TFieldWriter writer_;
    std::function<void(const QUrl&)> opener_;
    std::uint64_t itemId_ = 0;
    std::vector<TDetailGroup> groups_;
    TDetailRows rows_;
    QTimer filterTimer_;

    QLabel* fileName_ = nullptr;
    QLabel* directory_ = nullptr;
    QLabel* fileType_ = nullptr;
    QLabel* picture_ = nullptr;
    QWidget* metadataBlock_ = nullptr;
    QComboBox* group_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTableWidget* table_ = nullptr;
    QWidget* messagePanel_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* exifToolBar_ = nullptr;
    QLabel* exifToolLink_ = nullptr;
    QWidget* tagBar_ = nullptr;
    QLineEdit* tagEdit_ = nullptr;
    QPushButton* copyTag_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* copyCell_ = nullptr;
    QAction* copyTagAction_ = nullptr;
    QAction* copyTable_ = nullptr;
    QAction* changeValue_ = nullptr;
};

} // namespace qorv
