// The method panel of the main window: the renaming methods in run order, each with its title bar and editor frame,
// the buttons, commands and title-bar popup that add, remove, move, duplicate and change them, and the quick-add
// buttons. The panel owns the methods; it tells whoever hosts it of every edit through its signals and knows
// nothing of the window around it.
#pragma once

#include "gui/main/MethodList.h"
#include "methods/MethodPersist.h"

#include <nlohmann/json_fwd.hpp>

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QScrollArea;
class QSplitter;

namespace qorv {

class TMethodPanel final : public QWidget {
    Q_OBJECT

public:
    explicit TMethodPanel(QWidget* parent);
    ~TMethodPanel() override;

    TMethodList& List() { return list_; }
    const TMethodList& List() const { return list_; }
    // The methods in run order.
    std::vector<TBatchMethod*> Methods() const { return list_.Methods(); }
    int Count() const { return list_.Count(); }
    // Copies of the methods, for a writer that takes a list it could own.
    TBatchMethodPersist::TMethods CopyMethods() const;

    // A new method of the kind `methodId` from `settings`, or from its kind's stored defaults when none are
    // given, inserted after the selected method (or at the end). Returns its index.
    int AddMethod(const std::string& methodId, bool select, const nlohmann::ordered_json* settings = nullptr);
    // Index -1: after the selected method, or at the end. With `select` the new method is the one expanded.
    int InsertMethod(std::unique_ptr<TBatchMethod> method, bool select, int index);
    // What an add-method button or menu item does: the selected method's settings become its kind's defaults
    // first, so a second method of that kind starts from them.
    void AddMethodCommand(const std::string& methodId);
    void RemoveMethodAt(int index);
    void DeleteMethodUI(TMethodUI& ui);
    void DeleteSelectedMethod();
    void MoveMethod(int from, int to);
    void ToggleMethodExpanded(TMethodUI& ui);
    void ChangeMethodTo(const std::string& methodId);
    void DuplicateMethod();
    void ChangeMethodDescription();
    void ClearMethods();
    void ClearMethodsCommand();
    void SetAllMethodsActive(bool active);
    void LayoutMethodPanel();
    // Between these the panel is laid out once, at the end, however many methods come and go.
    void BeginMethodUpdate();
    void EndMethodUpdate();
    // The panel's commands ("method_delete", "method_clear", "method_top", "method_up", "method_down",
    // "method_bottom"); nullptr for an unknown id.
    QAction* MethodAction(const QString& id) const;
    // The Add button's menu of the method kinds.
    QMenu* AddMethodMenu() const { return addMethodMenu_; }
    void ShowQuickAdd(bool show);
    // The quick-add buttons' height in pixels, which the user sets by the split above them; never more than
    // the buttons need.
    int QuickAddHeight() const;
    void SetQuickAddHeight(int height);
    // Repaints the title bars and frames after a theme change.
    void RefreshColors() { list_.RefreshAll(); }

signals:
    // A user edit of the list or of one of its methods.
    void changed();
    // Methods were removed or the list emptied: it no longer holds what the current method-list file holds.
    void fileDetached();
    // The panel was laid out again, with `count` methods listed.
    void laidOut(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildAddMethodControls();
    // The methods' box takes the width its open editors and title bars need, so that the left panel can be made
    // no narrower: the box does not scroll sideways, and what it cut off would be out of reach.
    void FitMethodsWidth();
    void ShowMethodPopup(TMethodUI& ui, const QPoint& at);
    void ScrollToMethod(int index);
    void ApplyQuickAddHeight();

    TMethodList list_;
    int methodUpdateCount_ = 0;
    std::map<QString, QAction*> methodActions_;
    QLabel* noMethodsLabel_ = nullptr;
    QScrollArea* methodScroll_ = nullptr;   // pnlMethods
    QWidget* methodContainer_ = nullptr;    // pnlMethodList
    QScrollArea* methodQuickAdd_ = nullptr; // pnlMethodsAdd
    QSplitter* quickAddSplit_ = nullptr;    // the methods above, the quick-add buttons below
    int quickAddHeight_ = -1;               // the buttons' height as the user or the settings want it
    QMenu* addMethodMenu_ = nullptr;
    QMenu* methodPopup_ = nullptr;
    QMenu* changeMethodMenu_ = nullptr;
};

} // namespace qorv
