/*
 * Shows a caption, a bar and Cancel for a loop that drives it: SetCaption, SetMaximum and
 * SetPosition write straight to the label and the bar. Cancel and any reject both emit cancelled.
 */
#include "gui/dialogs/ProgressAddDialog.h"

#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

TProgressAdd::TProgressAdd(QWidget* owner) : QDialog(owner), caption_(new QLabel(this)), bar_(new QProgressBar(this)) {
    setObjectName("ProgressAdd");
    setWindowTitle(Tr("lang.txtpleasewait", "Please Wait"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(bar_);
    auto* cancel = new QPushButton(Tr("lang.btncancel", "Cancel"), this);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &TProgressAdd::cancelled);
    connect(this, &QDialog::rejected, this, &TProgressAdd::cancelled);
    setMinimumWidth(360);
    TAppGuiHelper::PlaceWhenShown(this);
}

void TProgressAdd::SetCaption(const QString& text) {
    caption_->setText(text);
}

void TProgressAdd::SetMaximum(int maximum) {
    bar_->setRange(0, maximum);
}

void TProgressAdd::SetPosition(int position) {
    bar_->setValue(position);
}

void TProgressAdd::Finish() {
    // close() would reject and so emit cancelled; with signals blocked the normal end is not
    // reported as a cancel, and they stay blocked afterwards.
    blockSignals(true);
    close();
}

} // namespace qorv
