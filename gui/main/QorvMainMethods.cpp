// The method panel in the main window: the window hosts the panel and takes its reports.
#include "gui/main/QorvMain.h"

#include <QToolButton>

namespace qorv {

QWidget* TQorvMain::BuildMethodPanel(QWidget* parent) {
    methodPanel_ = new TMethodPanel(parent);
    connect(methodPanel_, &TMethodPanel::changed, this, &TQorvMain::MarkChanged);
    connect(methodPanel_, &TMethodPanel::fileDetached, this, [this] { SetCurrentMethodListFile({}); });
    // The list title's save button, made before the panel, has nothing to save while the panel is empty.
    connect(methodPanel_, &TMethodPanel::laidOut, this, [this](int count) {
        if (saveMethodsButton_) saveMethodsButton_->setEnabled(count > 0);
    });
    methodPanel_->LayoutMethodPanel();
    return methodPanel_;
}

} // namespace qorv
