// The "Text field value" dialog: edits one text field of another window in more space, as a plain number or
// as a pattern with tags.
#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace qorv {

class TInsertTagWnd {
public:
    // Shows the dialog modally on `target`; on OK the value replaces the edit's whole text and the caller's
    // regular-expression box, when given, takes the dialog's state. `caption` replaces the dialog's title when
    // given. True when closed with OK.
    static bool Execute(QLineEdit* target, bool allowNumericValue, QCheckBox* regexCheckBox, QWidget* parent,
                        const QString& caption = {});
};

} // namespace qorv
