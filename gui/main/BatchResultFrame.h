// The panel under the item grid after a real run: its counts, and links that put groups of its items back into
// the list or undo it.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;

namespace qorv {

class TBatchResultFrame final : public QFrame {
    Q_OBJECT

public:
    // The lists in the order the progress window hands them over.
    TBatchResultFrame(QWidget* owner, QStringList successful, QStringList failed, QStringList allItems,
                      QStringList unchanged);

    const QStringList& Successful() const { return successful_; }
    const QStringList& Failed() const { return failed_; }
    const QStringList& AllItems() const { return allItems_; }
    const QStringList& Unchanged() const { return unchanged_; }
    // The two numbers shown: all items and errors.
    QStringList CountTexts() const;
    bool ErrorsLinkShown() const;
    // The note of a stopped run ("Stopped after 1 of 40 items"); empty while the run was not stopped.
    void SetStoppedText(const QString& text);
    QString StoppedText() const;
    // Names: "add_all", "add_successful", "add_errors", "add_unchanged", "undo", "show_errors".
    QLabel* Link(const QString& name) const;

signals:
    // A link asks for these paths to be added to the list.
    void addItemsRequested(const QStringList& paths);
    void undoRequested();
    void showErrorsRequested();
    void closeRequested();

private:
    QStringList successful_, failed_, allItems_, unchanged_;
    QLabel* totalNumber_;
    QLabel* errorsNumber_;
    QLabel* stopped_;
};

} // namespace qorv
