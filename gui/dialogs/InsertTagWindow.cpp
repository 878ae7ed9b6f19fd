#include "gui/dialogs/InsertTagWindow.h"

#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"

#include <QLineEdit>

namespace qorv {

bool TInsertTagWnd::Execute(QLineEdit* target, bool, QCheckBox*, QWidget*, const QString& caption) {
    if (!target) return false;
    const auto value =
        Prompter().InputText(caption.isEmpty() ? Tr("lang.caption_textfieldvalue", "Text field value") : caption,
                             Tr("lang.txtpattern", "Pattern"), target->text());
    if (!value) return false;
    target->setText(*value);
    return true;
}

} // namespace qorv
