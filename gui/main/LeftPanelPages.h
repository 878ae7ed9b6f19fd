// The main window's left panel: its page buttons and pages, the renaming methods (a page the window gives
// it), the folder panel, and the item details and preview, which take the grid's current item a moment after
// the selection settles and are emptied the moment their item leaves the list, so neither reads a freed item.
// It knows the window only through TLeftPagesHost.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QAction;
class QGridLayout;
class QStackedWidget;
class QToolButton;

namespace qorv {

class TFolderPanel;
class TfrmItemDetails;
class TfrmItemPreview;
class TRenInfo;
class TRunContext;

// What the left panel asks of the window it stands in.
class TLeftPagesHost {
public:
    virtual ~TLeftPagesHost() = default;
    // A window command: the page buttons show "left_methods", "left_folders", "left_details", "left_preview".
    virtual QAction* Command(const QString& id) const = 0;
    // The run state the item details read values in.
    virtual TRunContext& ListContext() = 0;
    // The grid's current item; null for none.
    virtual TRenInfo* CurrentItem() const = 0;
    // The item of the current list with that id; null when it is not there (any more).
    virtual TRenInfo* ItemById(std::uint64_t id) const = 0;
};

class TLeftPanelPages final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageMethods = 0;
    static constexpr int kPageFolders = 1;
    static constexpr int kPageDetails = 2;
    static constexpr int kPagePreview = 3;

    TLeftPanelPages(TLeftPagesHost& host, QWidget* parent = nullptr);
    ~TLeftPanelPages() override;

    // The parent for the methods page, and the page itself, which goes first.
    QWidget* PageParent() const;
    void SetMethodsPage(QWidget* page);
    void ShowPage(int page);
    void ArrangePageButtons();
    // The page buttons in their order: methods, item details, folders, preview.
    const std::vector<QToolButton*>& PageButtons() const { return pageButtonList_; }
    TFolderPanel& FolderPanel() const { return *folderPanel_; }
    TfrmItemDetails& ItemDetails() const { return *itemDetails_; }
    TfrmItemPreview& ItemPreview() const { return *itemPreview_; }
    // Restarted by every change of the selection; when it fires the shown page takes the grid's current item.
    QTimer& FileInfoTimer() { return fileInfoTimer_; }
    void GiveCurrentItemToPanels();
    // Empties the details and the preview when their item is no longer in the list.
    void ClearPanelsOfGoneItems();

    // Never narrower than the page buttons in two rows and the widest page need: what it cut would be lost.
    QSize minimumSizeHint() const override;

signals:
    // The folder panel's paths to add.
    void addPaths(const QStringList& files, const QStringList& folders);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int PageButtonsWidth(int columns) const;
    TLeftPagesHost& host_;
    QGridLayout* pageButtons_ = nullptr;
    std::vector<QToolButton*> pageButtonList_;
    bool pageButtonsInTwoRows_ = false;
    QStackedWidget* pages_ = nullptr;
    TFolderPanel* folderPanel_ = nullptr;
    TfrmItemDetails* itemDetails_ = nullptr;
    TfrmItemPreview* itemPreview_ = nullptr;
    QTimer fileInfoTimer_;
};

} // namespace qorv
