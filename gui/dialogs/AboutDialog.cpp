/*
 * Builds the fixed-size about box from labels, link labels and a Close button, hiding the links
 * when no site host is set. ShowAbout runs the dialog modally on its own stack frame and keeps a
 * QPointer to it, which Qt clears when the dialog is destroyed, so a second call while it is open
 * only raises it. The geometry is restored at the end of the constructor and saved in the
 * destructor.
 */
#include "gui/dialogs/AboutDialog.h"

#include "base/ValueTexts.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

namespace {
// Null whenever no about box exists, because QPointer resets itself when the dialog is destroyed.
QPointer<TAbout> theAbout;
}

TAbout::TAbout(QWidget* owner) : QDialog(owner) {
    setObjectName("About");
    setWindowTitle(Tr("lang.about", "About"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* name = new QLabel(ProgramNameText(Config().IsPortable()), this);
    name->setObjectName("lblProgramName");
    QFont bold = name->font();
    bold.setBold(true);
    // Bold, at one and a half times the label font's point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    name->setFont(bold);
    layout->addWidget(name);
    auto* copyright = new QLabel(QStringLiteral("Copyright \u00a9 2026 Mossgate"), this);
    copyright->setObjectName("lblCopyright");
    layout->addWidget(copyright);
    layout->addSpacing(8);

    auto* message =
        new QLabel(Tr("lang.lblmessage", "Comments, bugs, ways of improvements etc. are very welcome."), this);
    message->setObjectName("lblMessage");
    layout->addWidget(message);
    // Without a configured site there is nothing to link to, so the links and their lead-in stay out.
    const QString host = Q(Config().WebServiceHost);
    // In the dark look the links take the text's colour: the link blue is hard to read there.
    const QString darkLink = palette().color(QPalette::WindowText).name();
    auto* website = TAppGuiHelper::LinkLabel("lblWebsiteLink", "https://" + host + "/", this, darkLink);
    auto* forumText = new QLabel(Tr("lang.lblforumtext", "Also check out the forum"), this);
    forumText->setObjectName("lblForumText");
    auto* forum = TAppGuiHelper::LinkLabel("lblForumLink", "https://" + host + "/forum_show", this, darkLink);
    layout->addWidget(website);
    layout->addWidget(forumText);
    layout->addWidget(forum);
    // All three widgets are created and laid out either way; only their visibility depends on the
    // host.
    for (QWidget* widget :
         {static_cast<QWidget*>(website), static_cast<QWidget*>(forumText), static_cast<QWidget*>(forum)})
        widget->setVisible(!host.isEmpty());
    // The activated link's text is ignored: the page is opened by its path through OpenWebPage.
    connect(website, &QLabel::linkActivated, this, [] { TAppGuiHelper::OpenWebPage("/"); });
    connect(forum, &QLabel::linkActivated, this, [] { TAppGuiHelper::OpenWebPage("/forum_show"); });

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel2");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Tr("lang.btnclose", "Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName("btnClose");
    close->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TAbout::accept);
    TAppGuiHelper::RestoreFormGeometry(this, "About");
}

TAbout::~TAbout() {
    TAppGuiHelper::SaveFormGeometry(this, "About");
}

void TAbout::ShowAbout(QWidget* owner) {
    if (theAbout) {
        theAbout->raise();
        theAbout->activateWindow();
        return;
    }
    // exec blocks until the box closes; leaving this function then runs the destructor, which
    // saves the geometry, and theAbout turns null.
    TAbout about(owner);
    theAbout = &about;
    about.exec();
}

TAbout* TAbout::Current() {
    return theAbout;
}

QString TAbout::ProgramNameText(bool portable) {
    // In portable use "p" follows the version text directly, with no space.
    return Q(std::string(ProductName)) + ' ' + Q(VersionToText(ProgramVersion)) + (portable ? "p" : "");
}

void TAbout::showEvent(QShowEvent* event) {
    TAppGuiHelper::AdjustFormButtons(this);
    QDialog::showEvent(event);
}

} // namespace qorv
