// The condition dialog as the "{if}" button of a method's editor opens it: F1 opens the user's guide, and the
// dialog is resized like any window and opens again at the size it was given.
#include "gui/dialogs/MethodConditionDialog.h"
#include "core/Config.h"
#include "gui/core/WindowGeometry.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/MethodList.h"
#include "methods/MethodFactory.h"
#include "support/GuiTestEnvironment.h"
#include "support/OpenedUrls.h"
#include "support/ScriptedPrompter.h"
#include "support/WhenModal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

using namespace qorv;

namespace {

// A Replace method in a list, as the method panel holds it.
struct TConditionFixture {
    QWidget Container;
    TMethodList List;
    QToolButton* ConditionButton = nullptr;

    TConditionFixture() {
        auto* layout = new QVBoxLayout(&Container);
        layout->addStretch();
        List.SetContainer(&Container);
        TMethodUI& ui = List.AddMethod(TBatchMethodFactory::CreateMethod("replace"), 0);
        ConditionButton = ui.EditorFrame()->findChild<QToolButton*>("btnCondition");
        Container.show();
    }

    // Clicks "{if}" and runs `act` on the dialog once it is up and active.
    void Open(const std::function<void(TMethodConditionDialog&)>& act) {
        bool seen = false;
        const auto watch = test::WhenModal<TMethodConditionDialog>([&](TMethodConditionDialog& dialog) {
            seen = true;
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            act(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
        QTest::mouseClick(ConditionButton, Qt::LeftButton);
        QVERIFY(seen);
    }
};

QPushButton* OkButtonOf(const QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace

class MethodConditionDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Config().SetDefaults(); }

    // F1 without modifiers opens the guide, whichever control has the focus; with a modifier it does not.
    void f1OpensTheGuide() {
        test::TScriptedPrompter prompter;
        test::TOpenedUrls opened;
        TConditionFixture fixture;
        fixture.Open([&](TMethodConditionDialog& dialog) {
            auto* active = dialog.findChild<QCheckBox*>("chkActive");
            // On the box itself: the check box spans the dialog, its text does not.
            QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(8, active->height() / 2));
            QVERIFY(active->isChecked());
            QCOMPARE(test::F1OpensTheGuideOn(dialog, {"edtPattern", "cbField", "chkActive"}, opened), QString());
            QVERIFY(dialog.isVisible());
        });
        QVERIFY(prompter.Shown.isEmpty());
    }

    // The user may resize the dialog; it keeps that size in the settings and opens with it.
    void keepsTheSizeItWasGiven() {
        TConditionFixture fixture;
        const QSize given(620, 390);
        fixture.Open([&](TMethodConditionDialog& dialog) {
            QVERIFY(dialog.minimumSize() != dialog.maximumSize());
            QVERIFY(dialog.minimumWidth() < given.width() && dialog.minimumHeight() < given.height());
            dialog.resize(given);
            QTest::mouseClick(OkButtonOf(dialog), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        });
        const TWindowSize& saved = Config().GetWindowSize("frmBatchMethodCondition");
        const int dpi = fixture.Container.logicalDpiX();
        QCOMPARE(saved.Width, ScaleForDpi(given.width(), 96, dpi));
        QCOMPARE(saved.Height, ScaleForDpi(given.height(), 96, dpi));
        fixture.Open([&](TMethodConditionDialog& dialog) { QCOMPARE(dialog.size(), given); });
    }
};

QORV_GUI_TEST_MAIN(MethodConditionDialogTest)
#include "MethodConditionDialogTest.moc"
