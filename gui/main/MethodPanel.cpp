#include "gui/main/MethodPanel.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/MethodCatalogue.h"
#include "gui/core/Prompter.h"
#include "gui/main/AppGuiHelper.h"
#include "methods/MethodFactory.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace qorv {

namespace {

// The quick-add buttons stand in as many columns (three at most) as the panel's width holds whole; each column
// takes its share of the width by its widest caption.
void ArrangeQuickAddButtons(QScrollArea* box, int width) {
    constexpr int kMostColumns = 3;
    auto* grid = box && box->widget() ? qobject_cast<QGridLayout*>(box->widget()->layout()) : nullptr;
    if (!grid) return;
    if (box->verticalScrollBar()->isVisible()) width -= box->verticalScrollBar()->width();
    QList<QWidget*> buttons;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* button = grid->itemAt(i)->widget()) buttons << button;
    const auto widest = [&buttons](int column, int columns) {
        int most = 0;
        for (int i = column; i < buttons.size(); i += columns)
            most = std::max(most, buttons[i]->sizeHint().width());
        return most;
    };
    int columns = kMostColumns;
    for (; columns > 1; --columns) {
        int needed = (columns - 1) * grid->horizontalSpacing();
        for (int column = 0; column < columns; ++column)
            needed += widest(column, columns);
        if (needed <= width) break;
    }
    if (box->property("columns").toInt() == columns) return;
    box->setProperty("columns", columns);
    for (QWidget* button : buttons)
        grid->removeWidget(button);
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i / columns, i % columns);
    for (int column = 0; column < kMostColumns; ++column)
        grid->setColumnStretch(column, column < columns ? widest(column, columns) : 0);
    // Never more room than the rows take: the split above the buttons stops there.
    box->setMaximumHeight(grid->sizeHint().height());
}

} // namespace

TMethodPanel::TMethodPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlMethodPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    const auto addAction = [this](const char* id, const QString& text, auto handler) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, handler);
        methodActions_[id] = action;
        return action;
    };
    addAction("method_delete", Tr("lang.btndeletemethod", "Remove method"), &TMethodPanel::DeleteSelectedMethod);
    addAction("method_clear", Tr("lang.btnclearmethods", "Clear"), &TMethodPanel::ClearMethodsCommand);
    addAction("method_top", Tr("lang.btnmethodtop", "Top"), [this] { MoveMethod(list_.GetSelectedIndex(), 0); });
    addAction("method_up", Tr("lang.btnmethodup", "Up"), [this] {
        const int selected = list_.GetSelectedIndex();
        MoveMethod(selected, selected - 1);
    });
    addAction("method_down", Tr("lang.btnmethoddown", "Down"), [this] {
        const int selected = list_.GetSelectedIndex();
        if (selected >= 0) MoveMethod(selected, selected + 1);
    });
    addAction("method_bottom", Tr("lang.btnmethodbottom", "Bottom"), [this] {
        const int selected = list_.GetSelectedIndex();
        if (selected >= 0) MoveMethod(selected, list_.Count() - 1);
    });

    // Two rows, so that the commands fit the narrow panel: adding and removing, then moving.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(1);
    auto* add = new QToolButton(this);
    add->setObjectName("btnAddMethod");
    add->setText(Tr("lang.btnaddmethod", "Add"));
    add->setPopupMode(QToolButton::InstantPopup);
    addMethodMenu_ = new QMenu(add);
    add->setMenu(addMethodMenu_);
    buttons->addWidget(add, 0, 0);
    int column = 1;
    for (const char* id :
         {"method_delete", "method_clear", "method_top", "method_up", "method_down", "method_bottom"}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(methodActions_[id]);
        button->setAutoRaise(true);
        const bool moving = column > 2;
        buttons->addWidget(button, moving ? 1 : 0, moving ? column - 3 : column);
        ++column;
    }
    buttons->setColumnStretch(4, 1);
    layout->addLayout(buttons);

    // The methods above, the quick-add buttons below; the user moves the split between them.
    quickAddSplit_ = new QSplitter(Qt::Vertical, this);
    quickAddSplit_->setObjectName("splMethodsAdd");
    quickAddSplit_->setChildrenCollapsible(false);
    auto* methodsPart = new QWidget(quickAddSplit_);
    auto* methodsLayout = new QVBoxLayout(methodsPart);
    methodsLayout->setContentsMargins(0, 0, 0, 0);

    noMethodsLabel_ = new QLabel(methodsPart);
    noMethodsLabel_->setObjectName("lblNoMethodsFound");
    noMethodsLabel_->setText(Tr("lang.txtnomethods", "No methods in use.\n\nClick the Add button to add new methods."));
    noMethodsLabel_->setWordWrap(true);
    noMethodsLabel_->setAlignment(Qt::AlignCenter);
    methodsLayout->addWidget(noMethodsLabel_);

    methodScroll_ = new QScrollArea(methodsPart);
    methodScroll_->setObjectName("pnlMethods");
    methodScroll_->setWidgetResizable(true);
    methodScroll_->setFrameShape(QFrame::NoFrame);
    methodScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    methodContainer_ = new QWidget;
    methodContainer_->setObjectName("pnlMethodList");
    auto* list = new QVBoxLayout(methodContainer_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    list->addStretch();
    methodScroll_->setWidget(methodContainer_);
    methodContainer_->installEventFilter(this);
    methodsLayout->addWidget(methodScroll_, 1);

    // The quick-add buttons scroll where the panel is short of height (they stand in one column at its narrowest),
    // so that they never make the window taller than a small screen; they never take more than they need.
    auto* quickAdd = new QScrollArea(quickAddSplit_);
    quickAdd->setObjectName("pnlMethodsAdd");
    quickAdd->setWidgetResizable(true);
    quickAdd->setFrameShape(QFrame::NoFrame);
    quickAdd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quickAdd->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    quickAdd->setWidget(new QWidget);
    methodQuickAdd_ = quickAdd;
    quickAddSplit_->addWidget(methodsPart);
    quickAddSplit_->addWidget(methodQuickAdd_);
    // A taller or shorter panel changes the methods' part; the buttons keep their height.
    quickAddSplit_->setStretchFactor(0, 1);
    quickAddSplit_->setStretchFactor(1, 0);
    layout->addWidget(quickAddSplit_, 1);
    connect(quickAddSplit_, &QSplitter::splitterMoved, this, [this] { quickAddHeight_ = QuickAddHeight(); });

    list_.SetContainer(methodContainer_);
    list_.Events.TitleClick = [this](TMethodUI& ui) { ToggleMethodExpanded(ui); };
    list_.Events.DeleteClick = [this](TMethodUI& ui) { DeleteMethodUI(ui); };
    list_.Events.Change = [this] { emit changed(); };

    methodPopup_ = new QMenu(this);
    changeMethodMenu_ = new QMenu(Tr("lang.mnuchangemethodto", "Change Method to"), methodPopup_);
    BuildAddMethodControls();
    LayoutMethodPanel();
}

TMethodPanel::~TMethodPanel() = default;

void TMethodPanel::BuildAddMethodControls() {
    QWidget* quickAdd = methodQuickAdd_->widget();
    auto* grid = new QGridLayout(quickAdd);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    auto* addSubmenu = new QMenu(Tr("lang.mnuaddmethod", "Add Method"), methodPopup_);
    int buttonIndex = 0;
    for (const TMethodIndexEntry& entry : GetMethodIndex()) {
        // Separator rows group the menus; the buttons need no gap.
        if (entry.IsSeparator()) continue;
        const std::string id = entry.MethodId;
        for (QMenu* menu : {addMethodMenu_, addSubmenu})
            connect(menu->addAction(entry.Caption), &QAction::triggered, this, [this, id] { AddMethodCommand(id); });
        connect(changeMethodMenu_->addAction(entry.Caption), &QAction::triggered, this,
                [this, id] { ChangeMethodTo(id); });
        auto* button = new QToolButton(quickAdd);
        button->setText(entry.Caption);
        button->setToolTip(entry.Caption);
        button->setAutoRaise(true);
        // The columns follow the panel's width (ArrangeQuickAddButtons), not the captions' widths.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, id] { AddMethodCommand(id); });
        grid->addWidget(button, buttonIndex / 3, buttonIndex % 3);
        ++buttonIndex;
    }

    methodPopup_->addAction(Tr("lang.mnuchangedescription", "Change description..."), this,
                            &TMethodPanel::ChangeMethodDescription);
    methodPopup_->addAction(Tr("lang.mnumethodhelp", "Help..."), this, [this] {
        const int selected = list_.GetSelectedIndex();
        if (selected >= 0) TAppGuiHelper::ShowHelpForControl(window(), list_.At(selected).EditorFrame());
    });
    methodPopup_->addSeparator();
    QMenu* move = methodPopup_->addMenu(Tr("lang.mnumove", "Move"));
    for (const char* id : {"method_top", "method_up", "method_down", "method_bottom"})
        move->addAction(methodActions_[id]);
    methodPopup_->addMenu(changeMethodMenu_);
    methodPopup_->addMenu(addSubmenu);
    methodPopup_->addAction(Tr("lang.mnuduplicatemethod", "Duplicate"), this, &TMethodPanel::DuplicateMethod);
    methodPopup_->addSeparator();
    methodPopup_->addAction(Tr("lang.mnucheckall", "Check all"), this, [this] { SetAllMethodsActive(true); });
    methodPopup_->addAction(Tr("lang.mnuuncheckall", "Uncheck all"), this, [this] { SetAllMethodsActive(false); });
    methodPopup_->addSeparator();
    // The popup names the command for the title bar it opens on; the panel's button keeps its longer name.
    QAction* deleteMethod =
        methodPopup_->addAction(Tr("lang.mnudelete", "Delete"), this, &TMethodPanel::DeleteSelectedMethod);
    deleteMethod->setObjectName("Delete1");
    QAction* removeMethod = methodActions_["method_delete"];
    connect(removeMethod, &QAction::changed, deleteMethod,
            [=] { deleteMethod->setEnabled(removeMethod->isEnabled()); });
    methodPopup_->addAction(methodActions_["method_clear"]);
}

QAction* TMethodPanel::MethodAction(const QString& id) const {
    const auto found = methodActions_.find(id);
    return found == methodActions_.end() ? nullptr : found->second;
}

void TMethodPanel::ShowMethodPopup(TMethodUI& ui, const QPoint& at) {
    // The popup's commands act on the selected method, so the one under the mouse becomes selected.
    if (ui.IsCollapsed()) ToggleMethodExpanded(ui);
    methodPopup_->popup(at);
}

int TMethodPanel::AddMethod(const std::string& methodId, bool select, const nlohmann::ordered_json* settings) {
    const TBatchMethodKind* kind = TBatchMethodFactory::FindById(methodId);
    if (!kind) throw std::runtime_error("Cannot resolve batch method from UI component");
    std::unique_ptr<TBatchMethod> method = kind->Create();
    if (!settings) settings = Config().GetMethodDefaults(method->GetMethodName());
    if (settings) {
        try {
            method->LoadFromJSON(*settings);
        } catch (const std::exception&) {
            // Stored settings an older version wrote and this one refuses: the method keeps its own defaults.
            method = kind->Create();
        }
    }
    return InsertMethod(std::move(method), select, -1);
}

int TMethodPanel::InsertMethod(std::unique_ptr<TBatchMethod> method, bool select, int index) {
    BeginMethodUpdate();
    if (index < 0) {
        const int selected = list_.GetSelectedIndex();
        index = selected < 0 ? list_.Count() : selected + 1;
    }
    TMethodUI* ui = nullptr;
    try {
        ui = &list_.AddMethod(std::move(method), index);
    } catch (...) {
        EndMethodUpdate();
        throw;
    }
    ui->HeaderFrame()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->HeaderFrame(), &QWidget::customContextMenuRequested, ui->Panel(),
            [this, ui](const QPoint& at) { ShowMethodPopup(*ui, ui->HeaderFrame()->mapToGlobal(at)); });
    index = list_.IndexOf(*ui);
    if (select) {
        for (int i = 0; i < list_.Count(); ++i)
            list_.At(i).SetExpanded(i == index);
    }
    EndMethodUpdate();
    ScrollToMethod(index);
    return index;
}

void TMethodPanel::AddMethodCommand(const std::string& methodId) {
    if (const int selected = list_.GetSelectedIndex(); selected >= 0) {
        const TBatchMethod& method = list_.At(selected).Method();
        Config().SetMethodDefaults(method.GetMethodName(), method.SaveToJSON());
        Config().Save();
    }
    AddMethod(methodId, true);
    emit changed();
}

void TMethodPanel::RemoveMethodAt(int index) {
    if (index < 0 || index >= list_.Count()) return;
    const TBatchMethod& method = list_.At(index).Method();
    Config().SetMethodDefaults(method.GetMethodName(), method.SaveToJSON());
    Config().Save();
    list_.Take(index);
    emit fileDetached();
    if (!list_.Empty()) {
        const int open = std::min(index, list_.Count() - 1);
        for (int i = 0; i < list_.Count(); ++i)
            list_.At(i).SetExpanded(i == open);
    }
    LayoutMethodPanel();
    if (index > 0) ScrollToMethod(index - 1);
}

void TMethodPanel::DeleteMethodUI(TMethodUI& ui) {
    RemoveMethodAt(list_.IndexOf(ui));
    emit changed();
}

void TMethodPanel::DeleteSelectedMethod() {
    const int selected = list_.GetSelectedIndex();
    if (selected < 0) return;
    RemoveMethodAt(selected);
    emit changed();
}

void TMethodPanel::MoveMethod(int from, int to) {
    const int count = list_.Count();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    list_.Move(from, to);
    LayoutMethodPanel();
    ScrollToMethod(to);
    emit changed();
}

void TMethodPanel::ToggleMethodExpanded(TMethodUI& ui) {
    if (ui.Expanded()) {
        ui.SetExpanded(false);
    } else {
        for (int i = 0; i < list_.Count(); ++i)
            list_.At(i).SetExpanded(false);
        ui.SetExpanded(true);
    }
    LayoutMethodPanel();
}

void TMethodPanel::ChangeMethodTo(const std::string& methodId) {
    const int selected = list_.GetSelectedIndex();
    if (selected < 0) return;
    // The replaced method's settings belong to another kind: they are neither carried over nor kept.
    list_.Take(selected);
    const int added = AddMethod(methodId, true);
    if (added != selected) list_.Move(added, selected);
    LayoutMethodPanel();
    emit changed();
}

void TMethodPanel::DuplicateMethod() {
    const int selected = list_.GetSelectedIndex();
    if (selected < 0) return;
    const TBatchMethod& method = list_.At(selected).Method();
    const nlohmann::ordered_json settings = method.SaveToJSON();
    const int added = AddMethod(method.GetMethodName(), true, &settings);
    if (added != selected + 1 && added != list_.Count() - 1) list_.Move(added, selected + 1);
    LayoutMethodPanel();
    emit changed();
}

void TMethodPanel::ChangeMethodDescription() {
    const int selected = list_.GetSelectedIndex();
    if (selected < 0) return;
    TMethodUI& ui = list_.At(selected);
    const auto text = Prompter().InputText(Tr("lang.txtdescription", "Description"),
                                           Tr("lang.inputmessagedescription", "Change method description"),
                                           Q(ui.Method().Description));
    if (!text) return;
    ui.Method().Description = S(*text);
    ui.HeaderFrame()->UpdateCaption();
}

void TMethodPanel::ClearMethods() {
    emit fileDetached();
    try {
        list_.ClearAll();
    } catch (const std::exception& error) {
        // The list is empty whether or not the settings could be written.
        ShowError(Q(error.what()));
    }
    LayoutMethodPanel();
}

void TMethodPanel::ClearMethodsCommand() {
    if (!Confirm(Tr("lang.msg_confirm_clearmethodlist", "Clear method list?"))) return;
    ClearMethods();
    emit changed();
}

void TMethodPanel::SetAllMethodsActive(bool active) {
    for (int i = 0; i < list_.Count(); ++i) {
        list_.At(i).Method().Active = active;
        list_.At(i).HeaderFrame()->UpdateCaption();
    }
    emit changed();
}

void TMethodPanel::BeginMethodUpdate() {
    ++methodUpdateCount_;
}

void TMethodPanel::EndMethodUpdate() {
    if (methodUpdateCount_ == 0) throw std::logic_error("Update count cannot be decremented.");
    if (--methodUpdateCount_ == 0) LayoutMethodPanel();
}

void TMethodPanel::LayoutMethodPanel() {
    if (methodUpdateCount_ > 0) return;
    const int count = list_.Count();
    noMethodsLabel_->setVisible(count == 0);
    methodScroll_->setVisible(count > 0);
    for (int i = 0; i < count; ++i)
        list_.At(i).SetIndex(i);
    const int selected = list_.GetSelectedIndex();
    MethodAction("method_delete")->setEnabled(selected != -1);
    MethodAction("method_clear")->setEnabled(count > 0);
    MethodAction("method_top")->setEnabled(selected > 0);
    MethodAction("method_up")->setEnabled(selected > 0);
    MethodAction("method_down")->setEnabled(selected != -1 && selected < count - 1);
    MethodAction("method_bottom")->setEnabled(selected != -1 && selected < count - 1);
    emit laidOut(count);
}

void TMethodPanel::ScrollToMethod(int index) {
    if (index < 0 || index >= list_.Count()) return;
    // A panel added to the shown list would appear, and the list take its new height, only once the event loop
    // has run: until then the title bar has no place to scroll to.
    list_.At(index).Panel()->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    methodScroll_->ensureWidgetVisible(list_.At(index).HeaderFrame(), 0, 0);
    // Never sideways: the panel has no horizontal bar to bring it back, and a title bar wider than the panel (an
    // editor too wide for it) would be scrolled to its right end, its number out of sight.
    methodScroll_->horizontalScrollBar()->setValue(0);
}

TBatchMethodPersist::TMethods TMethodPanel::CopyMethods() const {
    // The file writer takes a list it could own; the panel keeps the methods, so it gets copies.
    TBatchMethodPersist::TMethods copies;
    for (const TBatchMethod* method : Methods()) {
        auto copy = TBatchMethodFactory::CreateMethod(method->GetMethodName());
        if (!copy) continue;
        copy->LoadFromJSON(method->SaveToJSON());
        copies.push_back(std::move(copy));
    }
    return copies;
}

void TMethodPanel::ShowQuickAdd(bool show) {
    methodQuickAdd_->setVisible(show);
}

int TMethodPanel::QuickAddHeight() const {
    return quickAddSplit_->sizes().value(1);
}

void TMethodPanel::SetQuickAddHeight(int height) {
    quickAddHeight_ = height;
    ApplyQuickAddHeight();
}

void TMethodPanel::ApplyQuickAddHeight() {
    const QList<int> sizes = quickAddSplit_->sizes();
    // What the buttons need is known once they are arranged for the panel's width.
    const int height = std::min(quickAddHeight_, methodQuickAdd_->maximumHeight());
    if (sizes.size() != 2 || height < 0 || sizes[1] == height) return;
    const int total = std::max(sizes[0] + sizes[1], height + 1);
    quickAddSplit_->setSizes({total - height, height});
}

void TMethodPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Less the panel's margins and those of the quick-add box.
    ArrangeQuickAddButtons(methodQuickAdd_, event->size().width() - 8);
    // The split would leave what the buttons no longer take empty, and give them back no more when they need it.
    ApplyQuickAddHeight();
}

bool TMethodPanel::eventFilter(QObject* watched, QEvent* event) {
    // An editor shown, hidden or grown asks its container to lay out again.
    if (watched == methodContainer_ && event->type() == QEvent::LayoutRequest) FitMethodsWidth();
    return QWidget::eventFilter(watched, event);
}

void TMethodPanel::FitMethodsWidth() {
    const int bar = methodScroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, methodScroll_);
    const int frame = 2 * methodScroll_->frameWidth();
    const int needed = methodContainer_->minimumSizeHint().width() + bar + frame;
    if (methodScroll_->minimumWidth() != needed) methodScroll_->setMinimumWidth(needed);
}

} // namespace qorv
