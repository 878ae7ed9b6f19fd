// A prompter for tests: answers every box from a queue set up by the test (Ok / Yes when the queue is empty)
// and records every message it was shown. Installs itself while it lives.
#pragma once

#include "gui/core/Prompter.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace qorv::test {

class TScriptedPrompter final : public TPrompter {
public:
    TScriptedPrompter();
    ~TScriptedPrompter() override;

    struct TShown {
        TMessageKind Kind;
        QString Text;
        QString Caption; // empty: the program's name
    };
    QList<TShown> Shown;                       // every message, in order
    std::deque<TAnswer> Answers;               // answers to Message, first first
    std::deque<std::optional<QString>> Inputs; // answers to InputText
    std::deque<QStringList> Files;             // answers to OpenFiles
    std::deque<QString> SaveNames;             // answers to SaveFile
    QStringList SuggestedNames;                // what SaveFile was asked with, in order
    std::deque<QString> Folders;               // answers to PickFolder

    // Answers to PickFolders, first first (cancelled when none is left), and how often it was asked.
    std::deque<std::optional<QStringList>> FolderLists;
    int FolderListsAsked = 0;

    using TPrompter::Message;
    using TPrompter::SaveFile;
    TAnswer Message(TMessageKind kind, const QString& text, TMessageButtons buttons, const QString& caption) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) override;
    QStringList OpenFiles(const QString& title, const QString& filter, bool multiple,
                          const QString& startFolder) override;
    QString SaveFile(const QString& title, const QString& filter, const QString& suggestedName,
                     const TSaveFileOptions& options) override;
    QString PickFolder(const QString& title, const QString& startFolder) override;
    std::optional<QStringList> PickFolders(const QString& title, const QString& startFolder) override;
};

} // namespace qorv::test
