// The GPS values dialog: the distinct place names of the list, replacements written into every item that
// carries the name, and the look-up of names still missing, whose requests (to a fake service) are sent off
// the GUI thread while the window stays responsive.
#include "gui/dialogs/GpsValuesDialog.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/GpsCacher.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/OffThreadWork.h"
#include "support/GuiTestEnvironment.h"
#include "support/UserInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using namespace qorv;

namespace {

struct TPlace {
    const char* City;
    const char* State;
    const char* Country;
};

TRenInfo& AddPlace(TBatchList& list, const std::string& name, const TPlace& place) {
    TRenInfo& item = list.Add(std::make_unique<TRenInfo>("/photos/" + name, true));
    TRenInfoDetails& details = item.EditDetails();
    details.HasGps = true;
    details.LocationLookedUp = true;
    details.City = place.City;
    details.State = place.State;
    details.Country = place.Country;
    return item;
}

// An item with a position whose place is not looked up yet.
TRenInfo& AddPosition(TBatchList& list, const std::string& name, double latitude) {
    TRenInfo& item = list.Add(std::make_unique<TRenInfo>("/photos/" + name, true));
    TRenInfoDetails& details = item.EditDetails();
    details.GpsRead = true;
    details.HasGps = true;
    details.LatDegrees = latitude;
    details.LatRef = "N";
    details.LonDegrees = 2;
    details.LonRef = "E";
    return item;
}

QStringList ColumnGpsValuesDialog(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.item(row, column)->text();
    return texts;
}

void SetValue(QTableWidget& table, const QString& original, const QString& value) {
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->text() == original) table.item(row, 1)->setText(value);
}

// A service that answers every position with a place named after the request's number; it can hold its
// answer back until released.
struct TFakeGeoService {
    std::atomic<int> Requests{0};
    std::atomic<bool> OnGuiThreadSeen{false};
    std::atomic<bool> Hold{false};
    std::mutex Mutex;
    std::vector<std::string> Fields;

    TGeoRequest Request() {
        return [this](const std::vector<std::string>& fields) {
            if (OnGuiThread()) OnGuiThreadSeen = true;
            const int number = ++Requests;
            while (Hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::string answer = "[";
            {
                const std::lock_guard lock(Mutex);
                Fields.insert(Fields.end(), fields.begin(), fields.end());
                const std::string& positions = fields.back();
                const auto count = std::count(positions.begin(), positions.end(), ';') + 1;
                for (long i = 0; i < count; ++i)
                    answer += std::string(i ? "," : "") + R"({"city":"Town)" + std::to_string(number) +
                              R"(","country":"Land"})";
            }
            return answer + "]";
        };
    }
};

// The dialog's Cancel button, as a user finds it by its caption.
QPushButton* GpsCancelButton(const TGPSValuesForm& dialog) {
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "Cancel") return button;
    return nullptr;
}

} // namespace

class GpsValuesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TLang::SetLanguage("en"); }

    void init() {
        Config().SetDefaults();
        Config().WebServiceHost = "geo.example";
        ResetGeoFailureCountForTests();
    }

    // Each distinct name is one row, sorted; replacing Paris changes the city of both Paris items only, a
    // name used as city, state and country is replaced in every field, and an emptied value empties the name.
    void replacementsReachEveryItemWithTheName() {
        TBatchList list;
        TRenInfo& paris1 = AddPlace(list, "p1.jpg", {"Paris", "Ile-de-France", "France"});
        TRenInfo& paris2 = AddPlace(list, "p2.jpg", {"Paris", "Ile-de-France", "France"});
        TRenInfo& lyon = AddPlace(list, "l.jpg", {"Lyon", "Rhone", "France"});
        TRenInfo& singapore = AddPlace(list, "s.jpg", {"Singapore", "Singapore", "Singapore"});
        TRenInfo& plain = list.Add(std::make_unique<TRenInfo>("/photos/plain.jpg", true));
        std::atomic<int> requests{0};
        TGPSValuesForm dialog(nullptr, list, [&](const std::vector<std::string>&) {
            ++requests;
            return std::string();
        });
        dialog.show();
        QVERIFY(!dialog.LookupRunning());
        QTableWidget& table = *dialog.Table();
        QCOMPARE(ColumnGpsValuesDialog(table, 0),
                 QStringList({"France", "Ile-de-France", "Lyon", "Paris", "Rhone", "Singapore"}));
        QCOMPARE(ColumnGpsValuesDialog(table, 1), ColumnGpsValuesDialog(table, 0));
        QVERIFY(!(table.item(0, 0)->flags() & Qt::ItemIsEditable));

        SetValue(table, "Paris", "Paris, France");
        SetValue(table, "Singapore", "SG");
        SetValue(table, "Rhone", "");
        QVERIFY(test::ClickOn(dialog.OkButton()));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(paris1.GetCity(), std::string("Paris, France"));
        QCOMPARE(paris2.GetCity(), std::string("Paris, France"));
        QCOMPARE(lyon.GetCity(), std::string("Lyon"));
        QCOMPARE(lyon.GetState(), std::string(""));
        QCOMPARE(paris1.GetState(), std::string("Ile-de-France"));
        QCOMPARE(singapore.GetCity() + "/" + singapore.GetState() + "/" + singapore.GetCountry(),
                 std::string("SG/SG/SG"));
        QVERIFY(!plain.HasDetails());
        QCOMPARE(requests.load(), 0);
    }

    // The table opens an editor as soon as a cell becomes current; a right-click makes the cell current but
    // opens none, also when it hits the current cell again.
    void aRightClickStartsNoEditing() {
        TBatchList list;
        AddPlace(list, "p.jpg", {"Paris", "", "France"});
        TGPSValuesForm dialog(nullptr, list, [](const std::vector<std::string>&) { return std::string(); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget& table = *dialog.Table();
        for (const int row : {1, 1, 0}) {
            QVERIFY(test::RightClick(table.viewport(), table.visualRect(table.model()->index(row, 1)).center()));
            QCOMPARE(table.currentRow(), row);
            const QList<QLineEdit*> editors = table.viewport()->findChildren<QLineEdit*>();
            QVERIFY2(
                std::none_of(editors.begin(), editors.end(), [](QLineEdit* editor) { return editor->isVisible(); }),
                qPrintable(QString("a right-click on row %1 opened an editor").arg(row)));
        }
    }

    // A later row replaces what an earlier one produced; Cancel changes nothing.
    void rowsApplyInOrderAndCancelKeepsTheNames() {
        TBatchList list;
        TRenInfo& item = AddPlace(list, "a.jpg", {"Arles", "", "Zland"});
        {
            TGPSValuesForm dialog(nullptr, list, [](const std::vector<std::string>&) { return std::string(); });
            dialog.show();
            SetValue(*dialog.Table(), "Arles", "Zland");
            QVERIFY(test::ClickOn(GpsCancelButton(dialog)));
        }
        QCOMPARE(item.GetCity(), std::string("Arles"));
        TGPSValuesForm dialog(nullptr, list, [](const std::vector<std::string>&) { return std::string(); });
        dialog.show();
        SetValue(*dialog.Table(), "Arles", "Zland");
        SetValue(*dialog.Table(), "Zland", "Z");
        QVERIFY(test::ClickOn(dialog.OkButton()));
        QCOMPARE(item.GetCity() + "/" + item.GetCountry(), std::string("Z/Z"));
    }

    // Positions without names are asked for from a pool thread, one request per 70, while the window keeps
    // handling events; the names found then fill the table.
    void theLookupRunsOffTheGuiThread() {
        TBatchList list;
        AddPlace(list, "known.jpg", {"Paris", "", "France"});
        for (int i = 0; i < 71; ++i)
            AddPosition(list, "p" + std::to_string(i) + ".jpg", 10 + i * 0.01);
        TFakeGeoService service;
        service.Hold = true;
        TGPSValuesForm dialog(nullptr, list, service.Request());
        dialog.show();
        QVERIFY(dialog.LookupRunning());
        QVERIFY(!dialog.OkButton()->isEnabled());
        QCOMPARE(ColumnGpsValuesDialog(*dialog.Table(), 0), QStringList({"France", "Paris"}));
        QTRY_COMPARE(service.Requests.load(), 1);
        QTest::qWait(50); // the GUI thread handles events while the request waits
        QVERIFY(dialog.LookupRunning());
        service.Hold = false;
        QTRY_VERIFY(!dialog.LookupRunning());
        QCOMPARE(service.Requests.load(), 2);
        QVERIFY(!service.OnGuiThreadSeen);
        QVERIFY(dialog.OkButton()->isEnabled());
        QCOMPARE(ColumnGpsValuesDialog(*dialog.Table(), 0), QStringList({"France", "Land", "Paris", "Town1", "Town2"}));
        QCOMPARE(service.Fields.size(), std::size_t(2));
        QVERIFY(service.Fields[0].starts_with("xy=10.0000,2.0000;10.0100,2.0000;"));
        QVERIFY(list.GetItem(1).Details().LocationLookedUp);
    }

    // Closing the window while a request waits drops its answer when it comes; the items stay unasked.
    void closingDuringTheLookupDropsTheAnswer() {
        TBatchList list;
        TRenInfo& item = AddPosition(list, "p.jpg", 48.85);
        TFakeGeoService service;
        service.Hold = true;
        {
            TGPSValuesForm dialog(nullptr, list, service.Request());
            dialog.show();
            QTRY_COMPARE(service.Requests.load(), 1);
            QVERIFY(test::ClickOn(GpsCancelButton(dialog)));
        }
        service.Hold = false;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!item.Details().LocationLookedUp);
        QCOMPARE(item.GetCity(), std::string());
    }
};

QORV_GUI_TEST_MAIN(GpsValuesDialogTest)
#include "GpsValuesDialogTest.moc"
