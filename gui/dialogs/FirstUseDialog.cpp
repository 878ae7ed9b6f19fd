#include "gui/dialogs/FirstUseDialog.h"

#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/RunWindowParts.h"
#include "gui/main/AppGuiHelper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The built-in terms are in a static library: nothing would pull their resource into the program.
static void LoadBuiltInTerms() {
    Q_INIT_RESOURCE(terms);
}

namespace qorv {

namespace {

// The terms beside the program; when that file is missing, unreadable or blank, the copy built into the program
// from the same file, so that the box never asks to accept nothing.
QString TermsOfUse() {
    QFile license(Q(GetDataPath(TDataPathKind::License)));
    if (license.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QString::fromUtf8(license.readAll());
        if (!text.trimmed().isEmpty()) return text;
    }
    LoadBuiltInTerms();
    QFile builtIn(QStringLiteral(":/qorv/license.txt"));
    builtIn.open(QIODevice::ReadOnly | QIODevice::Text);
    return QString::fromUtf8(builtIn.readAll());
}

} // namespace

TfrmFirstUse::TfrmFirstUse(QWidget* owner) : QDialog(owner) {
    setObjectName("frmFirstUse");
    setWindowTitle(Q(std::string(ProductName)));
    // The system menu and the close box only: closing it is an answer (the program ends), minimizing is none.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* message = new QLabel(Tr("lang.lblfirstusemessage",
                                  "If this is your first use of Quorvane you might want to checkout the \"Help "
                                  "getting started\" page from the user guide. It will quickly help you learn the "
                                  "basic features of the program."),
                               this);
    message->setObjectName("lblMessage");
    message->setWordWrap(true);
    layout->addWidget(message);
    // White in the dark look, where the link blue is hard to read.
    auto* help = TAppGuiHelper::LinkLabel("lblHelpGettingStarted",
                                          Tr("lang.lblhelpgettingstarted", "Help getting started"), this, "#ffffff");
    connect(help, &QLabel::linkActivated, this, [] { TAppGuiHelper::OpenUserGuide("gettingstarted"); });
    layout->addWidget(help);
    layout->addSpacing(8);

    layout->addWidget(new QLabel(Tr("lang.lbllicenseterms", "License terms:"), this));
    edtLicense_ = new QPlainTextEdit(this);
    edtLicense_->setObjectName("edtLicense");
    edtLicense_->setReadOnly(true);
    edtLicense_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtLicense_->setPlainText(TermsOfUse());
    layout->addWidget(edtLicense_, 1);
    chkAcceptLicense_ = new QCheckBox(Tr("lang.chkacceptlicense", "Accept license terms"), this);
    chkAcceptLicense_->setObjectName("chkAcceptLicense");
    layout->addWidget(chkAcceptLicense_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    btnOK_ = buttons->button(QDialogButtonBox::Ok);
    btnOK_->setObjectName("btnOK");
    btnOK_->setDefault(true);
    btnOK_->setEnabled(false);
    layout->addWidget(buttons);
    connect(chkAcceptLicense_, &QCheckBox::toggled, btnOK_, &QPushButton::setEnabled);
    // The one thing to do here: Space ticks the box, then Return takes OK.
    chkAcceptLicense_->setFocus();
    // Its answer ends or starts the program, and Return on the link opens the guide: a key held on (from the
    // start command, or by accident) must not answer it or open the guide once per repeat.
    new THeldKeyGuard(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmFirstUse::accept);
    resize(520, 420);
    TAppGuiHelper::RestoreFormGeometry(this, "frmFirstUse");
}

TfrmFirstUse::~TfrmFirstUse() {
    TAppGuiHelper::SaveFormGeometry(this, "frmFirstUse");
}

} // namespace qorv
