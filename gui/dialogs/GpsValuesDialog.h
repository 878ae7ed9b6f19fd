// The "GPS Values" dialog: every distinct city, state and country name of the list is shown once, with a
// replacement typed beside it; OK writes the replacements into every item that carries the name. Names not
// looked up yet are asked for when the dialog opens, off the GUI thread (gui/core/GpsValues).
#pragma once

#include "gui/core/GpsValues.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qorv {

class TBatchList;

class TGPSValuesForm final : public QDialog {
    Q_OBJECT

public:
    // `items` stays the caller's and must outlive the dialog. `request` sends the look-up's requests; none
    // sends them to the web service.
    TGPSValuesForm(QWidget* owner, TBatchList& items, TGeoRequest request = {});

    // Creates the dialog, shows it modally and frees it; true when it was closed with OK.
    static bool Show(QWidget* owner, TBatchList& items);

    // Fills the table from the items' place names.
    void FillList();
    // Writes the table's replacements into the items.
    void ApplyChanges();
    void accept() override;
    void done(int result) override;

    // ---- for tests and the screenshots
    QTableWidget* Table() const { return table_; }
    QPushButton* OkButton() const { return ok_; }
    bool LookupRunning() const { return lookupRunning_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartLookup();
    void LookupDone();

    TBatchList& items_;
    TGeoRequest request_;
    bool shown_ = false;
    bool lookupRunning_ = false;
    QLabel* lookupLabel_;
    QTableWidget* table_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace qorv
