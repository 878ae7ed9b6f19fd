// The tool strip above the item list (pnlListMenu): the command groups in their three menu sizes, the small menu
// of "supercompact", the name-collision rule controls and the batch area with Start. Its buttons show the window's
// actions (one per command of gui/core/CommandRegistry), so it needs nothing of the window but those.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;

namespace qorv {

class TToolStrip final : public QWidget {
    Q_OBJECT

public:
    // The action of a command id; the window's, so that every menu and button shares one state.
    using TActionLookup = std::function<QAction*(const QString& id)>;

    explicit TToolStrip(TActionLookup actions, QWidget* parent = nullptr);

    // Shows the full groups or the small menu by the menu settings ("main.menu.sizing", group names) and fits
    // the strip's height to the rows its groups need.
    void LayoutMenus();
    // The width that shows every group whole in one row, beside the batch area: the "auto" placement puts the
    // strip across the window when the list area is narrower. Folded groups do not count, so the placement does
    // not swing with the folding it causes.
    int NeededWidth() const;

    // Start batch on the left of the batch-mode controls, or on their right.
    void SetStartButtonLeft(bool left);

    // The controls the window fills and reads.
    QComboBox* BatchModeCombo() const { return batchModeCombo_; }
    QLabel* OutputFolderLabel() const { return outputFolderLabel_; }
    QLineEdit* OutputFolderEdit() const { return outputFolderEdit_; }
    QToolButton* OutputFolderSelect() const { return outputFolderSelect_; }
    QToolButton* OutputFolderTags() const { return outputFolderTags_; }
    QComboBox* CollisionCombo() const { return collisionCombo_; }
    QLineEdit* CollisionSeparator() const { return collisionSeparator_; }
    QLineEdit* CollisionPattern() const { return collisionPattern_; }
    QLineEdit* CollisionStart() const { return collisionStart_; }
    // The label and edit of the separator, pattern and start rows.
    const std::vector<QWidget*>& CollisionSeparatorRow() const { return collisionSeparatorRow_; }
    const std::vector<QWidget*>& CollisionPatternRow() const { return collisionPatternRow_; }
    const std::vector<QWidget*>& CollisionStartRow() const { return collisionStartRow_; }
    // The collapsed menu: one drop-down per group, and one of the two CSV imports (tbSmallMenuImport).
    QWidget* SmallMenu() const { return smallMenu_; }

    // How many groups, counted from the last, stand folded into a drop-down for want of room.
    int FoldedGroups() const { return folded_; }
    // The rows the shown groups take at the strip's present width.
    int ToolRows() const;

signals:
    // A sizing or group-name command changed the menu settings: the window lays its menus out again.
    void menuSettingsChanged();
    // The layout menu switched the method panel's quick-add buttons ("main.methodquickadd") on or off.
    void quickAddChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* Action(const QString& id) const { return actions_(id); }
    QWidget* ToolPanel(int groupIndex);
    QToolButton* FoldButton(int groupIndex);
    void BuildSmallMenu();
    QToolButton* SmallMenuImportButton();
    QWidget* BuildBatchArea();
    void ScaleMenuControls(double factor);
    void SetMenuSizing(const QString& sizing);
    void ShowLayoutMenu(const QPoint& at);
    // Folds groups from the last on until the rest fit in two rows, and takes the height they need.
    void FitRows();
    // The rows the groups need at `width` with the last `folded` of them folded.
    int RowsFor(int width, int folded) const;
    // The small menu as high as its rows of buttons at its width.
    void FitSmallMenuRows();

    TActionLookup actions_;
    QWidget* toolPanels_ = nullptr;
    QScrollArea* toolScroll_ = nullptr; // pnlListMenuScrollBox
    QWidget* smallMenu_ = nullptr;      // pnlSmallMenu
    QToolButton* collapse_ = nullptr;   // imgSmallMenuCollapse: from the full groups to the small menu
    QWidget* batchArea_ = nullptr;      // pnlBatchMode
    QWidget* batchModeInner_ = nullptr; // pnlBatchModeInner: everything of the batch area but Start
    QToolButton* startButton_ = nullptr;
    QAction* quickAddAction_ = nullptr; // mniShowMethodButtonBar of the layout menu
    std::vector<QMenu*> groupMenus_;    // per group; null for the rule group and groups without commands
    std::vector<QWidget*> groupPanels_;
    std::vector<QToolButton*> foldButtons_;
    std::vector<QLabel*> groupLabels_;
    std::vector<bool> groupHasCommands_;
    int folded_ = 0;
    bool fitting_ = false;
    double controlScale_ = 1.111;
    QComboBox* batchModeCombo_ = nullptr;
    QComboBox* collisionCombo_ = nullptr;
    QLineEdit* collisionSeparator_ = nullptr;
    QLineEdit* collisionPattern_ = nullptr;
    QLineEdit* collisionStart_ = nullptr;
    std::vector<QWidget*> collisionSeparatorRow_, collisionPatternRow_, collisionStartRow_;
    QLabel* outputFolderLabel_ = nullptr;
    QLineEdit* outputFolderEdit_ = nullptr;
    QToolButton* outputFolderSelect_ = nullptr;
    QToolButton* outputFolderTags_ = nullptr;
};

} // namespace qorv
