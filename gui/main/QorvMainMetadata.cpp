// The main window's metadata commands: the batch writer and the GPS values dialog on the current list.
#include "gui/dialogs/GpsValuesDialog.h"
#include "gui/dialogs/MetadataWriter.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"

#include <QAction>

namespace qorv {

void TQorvMain::ConnectMetadataCommands() {
    connect(Action("metadata_write"), &QAction::triggered, this, &TQorvMain::OpenMetadataWriter);
    connect(Action("gps_values"), &QAction::triggered, this, &TQorvMain::OpenGpsValues);
}

// Both change what the items hold (their files' metadata, their place names), which a run may be reading.
void TQorvMain::OpenMetadataWriter() {
    if (!ListGuard().Admit([this] { OpenMetadataWriter(); })) return;
    TMetaDataBatchForm::Show(this, *currentList_, context_);
}

void TQorvMain::OpenGpsValues() {
    if (!ListGuard().Admit([this] { OpenGpsValues(); })) return;
    const bool accepted = TGPSValuesForm::Show(this, *currentList_);
    // The look-up may have marked items whatever the answer: the grid and the counts show it.
    grid_->ItemsModel().RepaintAll();
    if (!accepted) return;
    // The place-name tags and columns give the replaced names from the next test on.
    itemList_->AnalyzeItems(0, currentList_->Count() - 1);
    RunBatch(true);
}

} // namespace qorv
