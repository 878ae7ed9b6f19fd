/*
 * Builds the panel that reports the last batch: on the left a bold title and the counts of all
 * items and of errors, in the middle link columns that a flow layout wraps, and on the right a
 * close button. The constructor keeps the four item lists it is given, and the handler of each add
 * link emits addItemsRequested with its list, or nothing when that list is empty. Links are found
 * again by object name through Link, which both the constructor's wiring and the accessors depend
 * on, so each link name must stay unique among the frame's children. SetStoppedText shows a notice
 * ahead of the columns only while its text is non-empty.
 */
#include "gui/main/BatchResultFrame.h"

#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/FlowLayout.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

constexpr int kColumnSpacing = 24;

QString ColorStyle(std::uint32_t rgb) {
    // Formats the colour as six zero-padded hex digits after '#': for example, 0xFF gives "color:
    // #0000ff;".
    return QStringLiteral("color: #%1;").arg(rgb, 6, 16, QLatin1Char('0'));
}

// In the palette's link colour, which reads on the light and the dark window colour alike.
QLabel* MakeLink(const QString& name, const QString& text, QWidget* parent) {
    return TAppGuiHelper::LinkLabel(name, text, parent);
}

} // namespace

TBatchResultFrame::TBatchResultFrame(QWidget* owner, QStringList successful, QStringList failed, QStringList allItems,
                                     QStringList unchanged)
    : QFrame(owner), successful_(std::move(successful)), failed_(std::move(failed)), allItems_(std::move(allItems)),
      unchanged_(std::move(unchanged)), totalNumber_(new QLabel(this)), errorsNumber_(new QLabel(this)),
      stopped_(new QLabel(this)) {
    setObjectName("BatchResultFrame");
    // The link columns wrap below each other in a window too narrow for them side by side: the panel grows
    // in height, never the window in width.
    setMinimumHeight(74);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(kColumnSpacing);

    auto* left = new QWidget(this);
    left->setObjectName("pnlLeft");
    auto* leftLayout = new QGridLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(Tr("lang.lbllastresult", "Last result"), left);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    leftLayout->addWidget(title, 0, 0, 1, 2);
    leftLayout->addWidget(new QLabel(Tr("lang.lbltotalnumberofitems", "Total number of items: "), left), 1, 0);
    // The total comes from allItems_ alone, not from the sum of the successful and failed lists.
    totalNumber_->setText(QString::number(allItems_.size()));
    leftLayout->addWidget(totalNumber_, 1, 1, Qt::AlignRight);
    auto* errorsFound = new QLabel(Tr("lang.lblerrorsfound", "Errors found:"), left);
    leftLayout->addWidget(errorsFound, 2, 0);
    errorsNumber_->setText(QString::number(failed_.size()));
    leftLayout->addWidget(errorsNumber_, 2, 1, Qt::AlignRight);
    // Only failures give the errors row the error colour; with zero errors it keeps the normal
    // text colour.
    if (!failed_.isEmpty()) {
        errorsFound->setStyleSheet(ColorStyle(ThemeColors().Error));
        errorsNumber_->setStyleSheet(ColorStyle(ThemeColors().Error));
    }
    layout->addWidget(left, 0, Qt::AlignTop);
    auto* linkArea = new QWidget(this);
    linkArea->setObjectName("pnlLinks");
    auto* flow = new TFlowLayout(linkArea, kColumnSpacing, 4);
    stopped_->setObjectName("lblStopped");
    // The notice is styled once here and stays hidden until SetStoppedText gives it text.
    stopped_->setStyleSheet(ColorStyle(ThemeColors().Error));
    stopped_->hide();
    // Added to the flow before the columns, so the notice comes first when it is shown.
    flow->addWidget(stopped_);

    // Each link label takes its link name as its object name, which is how Link and the wiring
    // below find it again.
    const auto column = [&](const char* name, std::initializer_list<std::pair<const char*, QString>> links) {
        auto* panel = new QWidget(linkArea);
        panel->setObjectName(name);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        for (const auto& [linkName, text] : links)
            panelLayout->addWidget(MakeLink(linkName, text, panel));
        flow->addWidget(panel);
    };
    column("pnlButtons1", {{"add_all", Tr("lang.linkaddall", "Add all items")},
                           {"undo", Tr("lang.btnundobatch", "Undo last batch...")}});
    column("pnlButtons2", {{"add_successful", Tr("lang.linkaddsuccessfulitems", "Add successful items")},
                           {"add_errors", Tr("lang.linkadderrors", "Add items with errors")}});
    column("pnlButtons3", {{"add_unchanged", Tr("lang.linkaddunchangeditems", "Add unchanged items")},
                           {"show_errors", Tr("lang.btnshowerrors", "Show errors...")}});
    layout->addWidget(linkArea, 1);

    auto* close = new QToolButton(this);
    close->setObjectName("btnClose");
    close->setText("X");
    close->setAutoRaise(true);
    layout->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    connect(close, &QToolButton::clicked, this, &TBatchResultFrame::closeRequested);

    // The show-errors link is offered only when at least one item failed.
    Link("show_errors")->setVisible(!failed_.isEmpty());
    const QString items = Tr("lang.txtitems", "Items");
    // The lambdas below capture pointers to these member lists; because the frame is the context
    // object, the connections end with the frame and never outlive the lists.
    const std::pair<const char*, const QStringList*> lists[] = {{"add_all", &allItems_},
                                                                {"add_successful", &successful_},
                                                                {"add_errors", &failed_},
                                                                {"add_unchanged", &unchanged_}};
    for (const auto& [name, list] : lists) {
        QLabel* link = Link(name);
        // For example, an unchanged list of 3 entries gives the tooltip "3 Items".
        link->setToolTip(QStringLiteral("%1 %2").arg(list->size()).arg(items));
        connect(link, &QLabel::linkActivated, this, [this, list] {
            if (!list->isEmpty()) emit addItemsRequested(*list);
        });
    }
    connect(Link("undo"), &QLabel::linkActivated, this, &TBatchResultFrame::undoRequested);
    connect(Link("show_errors"), &QLabel::linkActivated, this, &TBatchResultFrame::showErrorsRequested);
}

QLabel* TBatchResultFrame::Link(const QString& name) const {
    // findChild searches recursively, so it reaches links nested inside the column panels, and it
    // returns nullptr when no child has that name.
    return findChild<QLabel*>(name);
}

QStringList TBatchResultFrame::CountTexts() const {
    return {totalNumber_->text(), errorsNumber_->text()};
}

bool TBatchResultFrame::ErrorsLinkShown() const {
    // isHidden reads the link's own flag, so the answer is correct even before the frame itself is
    // shown.
    return !Link("show_errors")->isHidden();
}

void TBatchResultFrame::SetStoppedText(const QString& text) {
    stopped_->setText(text);
    // Empty text hides the notice again.
    stopped_->setVisible(!text.isEmpty());
}

QString TBatchResultFrame::StoppedText() const {
    return stopped_->text();
}

} // namespace qorv
