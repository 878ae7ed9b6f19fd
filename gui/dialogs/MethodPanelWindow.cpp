/*
 * Provides a resizable modal window that hosts a method editor frame above an OK and Cancel bar,
 * and EditInMethodPanelWindow, which edits a copy of a method in that window. The copy gets the
 * method's settings by a JSON round trip, so the original changes only after OK, when the copy's
 * settings are loaded back and the caller's reload refreshes the source frame. The window restores
 * its saved geometry on construction and saves it, together with the configuration, in done.
 */
#include "gui/dialogs/MethodPanelWindow.h"

#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"
#include "methods/MethodFactory.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace qorv {

namespace {

constexpr const char* kMethodPanelWindowFormName = "MethodPanelWnd";
// Given in 96-DPI pixels and scaled like the other sizes here.
constexpr int kButtonPanelHeight = 43;

// Inside a dialog every push button would take Return for itself; in these frames Return belongs to the editor
// or the grid, so no button becomes the default by getting the focus.
void DropAutoDefaults(QWidget* root) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

} // namespace

TMethodPanelWnd::TMethodPanelWnd(QWidget* owner) : QDialog(owner) {
    setObjectName(kMethodPanelWindowFormName);
    setSizeGripEnabled(true);
    // 807 by 597 at 96 DPI is only the starting size; RestoreFormGeometry at the end of the
    // constructor can replace it.
    resize(TAppGuiHelper::ScaleForDpi(807, 96), TAppGuiHelper::ScaleForDpi(597, 96));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new QWidget(this);
    client_->setObjectName("pnlClient");
    auto* clientLayout = new QVBoxLayout(client_);
    clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(client_, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName("btnBottom");
    bottom->setFixedHeight(TAppGuiHelper::ScaleForDpi(kButtonPanelHeight, 96));
    auto* buttons = new QHBoxLayout(bottom);
    const int gap = TAppGuiHelper::ScaleForDpi(10, 96);
    buttons->setContentsMargins(gap, 0, gap, 0);
    buttons->setSpacing(gap);
    buttons->addStretch();
    ok_ = new QPushButton(Tr("lang.txtok", "OK"), bottom);
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton(Tr("frame.panel.cancel", "Cancel"), bottom);
    cancel_->setObjectName("btnCancel");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addWidget(bottom);
    // At construction this covers OK and Cancel; SetFrame repeats it for the buttons the hosted
    // frame brings.
    DropAutoDefaults(this);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    TAppGuiHelper::RestoreFormGeometry(this, kMethodPanelWindowFormName);
}

void TMethodPanelWnd::SetFrame(TMethodFrame* frame) {
    frame_ = frame;
    // Reparenting to the client panel makes the window own the frame, so it is deleted with the
    // window.
    frame->setParent(client_);
    client_->layout()->addWidget(frame);
    DropAutoDefaults(frame);
}

void TMethodPanelWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustFormButtons(this);
}

void TMethodPanelWnd::done(int result) {
    // done runs for both OK and Cancel, so the geometry is saved either way.
    TAppGuiHelper::SaveFormGeometry(this, kMethodPanelWindowFormName);
    try {
        Config().Save();
    } catch (const std::exception&) {
        // Only the window's size is lost; the edit itself does not depend on it.
    }
    QDialog::done(result);
}

bool EditInMethodPanelWindow(TMethodFrame& frame, const std::function<TMethodFrame*(TBatchMethod&)>& makeCopy,
                             const std::function<void()>& reload) {
    TBatchMethod& method = frame.Method();
    // A method of the same kind is made by name; an unknown name yields no method and the edit
    // stops with an exception.
    const std::unique_ptr<TBatchMethod> copy = TBatchMethodFactory::CreateMethod(method.GetMethodName());
    if (!copy) throw std::runtime_error("Unknown batch method: " + method.GetMethodName());
    copy->LoadFromJSON(method.SaveToJSON());

    // Declared after the copy so that the window and its frame go first.
    const auto window = std::make_unique<TMethodPanelWnd>(frame.window());
    // The second frame edits the copy, never the original method.
    window->SetFrame(makeCopy(*copy));
    window->setWindowTitle(Q(copy->GetDisplayName()));
    // Cancel or closing the window leaves the original untouched and reports no change.
    if (window->exec() != QDialog::Accepted) return false;

    // A snapshot taken before loading, so the result compares JSON before and after; OK without
    // edits returns false.
    const nlohmann::ordered_json before = method.SaveToJSON();
    method.LoadFromJSON(copy->SaveToJSON());
    // The source frame is refreshed after the settings are in place, so its controls show the
    // copied values.
    reload();
    return method.SaveToJSON() != before;
}

QToolButton* MakeShowInWindowButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName("btnWindow");
    button->setAutoRaise(true);
    button->setToolTip(Tr("frame.list.showinwindow", "Show in window"));
    return button;
}

} // namespace qorv
