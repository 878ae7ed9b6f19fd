#include "gui/dialogs/SelectLanguageDialog.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPushButton>

#include <algorithm>

namespace qorv {

namespace {
// Room a title bar takes for its icon and its three buttons, with some to spare.
constexpr int kTitleBarButtonsWidth = 140;
} // namespace

TSelectLanguage::TSelectLanguage(QWidget* owner) : QDialog(owner), languages_(new QComboBox(this)) {
    setObjectName("SelectLanguage");
    setWindowTitle(Tr("lang.selectlanguage", "Select Language"));
    languages_->setObjectName("cbLanguage");
    auto* layout = new QFormLayout(this);
    layout->addRow(Tr("lang.lbllanguage", "Language:"), languages_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TSelectLanguage::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSelectLanguage::reject);
    int english = -1, stored = -1;
    // English is built in, whether or not a catalogue for it is installed.
    std::vector<TLanguageName> languages = TLang::GetLanguages();
    if (std::none_of(languages.begin(), languages.end(), [](const TLanguageName& l) { return l.Code == "en"; }))
        languages.insert(languages.begin(), TLanguageName{"en", "English"});
    for (const TLanguageName& language : languages) {
        if (language.Code == Config().Language) stored = languages_->count();
        if (language.Code == "en") english = languages_->count();
        languages_->addItem(Q(language.Name), Q(language.Code));
    }
    languages_->setCurrentIndex(stored >= 0 ? stored : english);
    // Wide enough for the window manager to show the whole title beside its buttons; the form alone is narrower.
    const QString title = windowTitle();
    setMinimumWidth(std::max(sizeHint().width(), fontMetrics().horizontalAdvance(title) + kTitleBarButtonsWidth));
    TAppGuiHelper::RestoreFormGeometry(this, "SelectLanguage");
}

TSelectLanguage::~TSelectLanguage() {
    TAppGuiHelper::SaveFormGeometry(this, "SelectLanguage");
}

void TSelectLanguage::accept() {
    const QString code = languages_->currentData().toString();
    if (languages_->currentIndex() >= 0 && !code.isEmpty()) {
        TLang::SetLanguage(S(code));
        Config().Language = S(code);
        try {
            Config().Save();
        } catch (const std::exception&) {
            // The language holds for this session; the next start asks again.
        }
    }
    QDialog::accept();
}

} // namespace qorv
