#include "gui/main/WidgetPrompter.h"

#include "core/DataPaths.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/RunWindowParts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qorv {

namespace {

QWidget* Owner() {
    return QApplication::activeWindow();
}

QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(TMessageButtons buttons) {
    switch (buttons) {
    case TMessageButtons::Ok:
        return QMessageBox::Ok;
    case TMessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TMessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TMessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Closing a box without a button (Escape, the title bar) counts as its most cautious answer.
TAnswer AnswerOf(int button, TMessageButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return TAnswer::Ok;
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        return buttons == TMessageButtons::YesNo ? TAnswer::No : TAnswer::Cancel;
    }
}

} // namespace

TAnswer TWidgetPrompter::Message(TMessageKind kind, const QString& text, TMessageButtons buttons,
                                 const QString& caption) {
    // The system's texts break lines with carriage returns in places; a label here breaks only at line feeds.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
    const QString title = caption.isEmpty() ? QString::fromUtf8(ProductName.data(), ProductName.size()) : caption;
    QMessageBox box(IconOf(kind), title, shown, ButtonsOf(buttons), Owner());
    if (buttons == TMessageButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    else if (buttons != TMessageButtons::Ok)
        box.setEscapeButton(QMessageBox::Cancel);
    // A question is answered only by a key pressed after it appeared, or a click: a key held since before (the
    // Return that started a run) must not choose for the user.
    if (buttons != TMessageButtons::Ok) new THeldKeyGuard(&box);
    return AnswerOf(box.exec(), buttons);
}

std::optional<QString> TWidgetPrompter::InputText(const QString& caption, const QString& prompt, const QString& value) {
    bool accepted = false;
    const QString text = QInputDialog::getText(Owner(), caption, prompt, QLineEdit::Normal, value, &accepted);
    if (!accepted) return std::nullopt;
    return text;
}

QStringList TWidgetPrompter::OpenFiles(const QString& title, const QString& filter, bool multiple,
                                       const QString& startFolder) {
    if (multiple) return QFileDialog::getOpenFileNames(Owner(), title, startFolder, filter);
    const QString file = QFileDialog::getOpenFileName(Owner(), title, startFolder, filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString TWidgetPrompter::SaveFile(const QString& title, const QString& filter, const QString& suggestedName,
                                  const TSaveFileOptions& options) {
    QFileDialog dialog(Owner(), title, suggestedName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the suffix before it looks for an existing file, so the question names the file written.
    dialog.setDefaultSuffix(options.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.ConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString TWidgetPrompter::PickFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(Owner(), title, startFolder);
}

std::optional<QStringList> TWidgetPrompter::PickFolders(const QString& title, const QString& startFolder) {
    return TAddDir::SelectFolders(title, startFolder, Owner());
}

} // namespace qorv
