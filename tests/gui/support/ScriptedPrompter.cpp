/*
 * Stands in for the program's dialogs in tests. Each call first records what it was asked, where
 * the header keeps such a record, then takes its answer from the front of that call's own queue.
 * When the queue is empty it falls back to a fixed reply. The object registers itself for its
 * whole life, so it must outlive every prompt it is meant to answer.
 */
#include "support/ScriptedPrompter.h"

#include <utility>

namespace qorv::test {

TScriptedPrompter::TScriptedPrompter() {
    SetPrompter(this);
}

TScriptedPrompter::~TScriptedPrompter() {
    SetPrompter(nullptr);
}

TAnswer TScriptedPrompter::Message(TMessageKind kind, const QString& text, TMessageButtons buttons,
                                   const QString& caption) {
    Shown.append({kind, text, caption});
    if (!Answers.empty()) {
        const TAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // With nothing queued, a Yes/No or Yes/No/Cancel box gets Yes, and any other box gets Ok.
    return buttons == TMessageButtons::YesNo || buttons == TMessageButtons::YesNoCancel ? TAnswer::Yes : TAnswer::Ok;
}

std::optional<QString> TScriptedPrompter::InputText(const QString&, const QString&, const QString& value) {
    // With nothing queued, this answers as if the user accepted the proposed text unchanged. A
    // queued nullopt stands for Cancel.
    if (Inputs.empty()) return value;
    // Taken out as its text, not copied as an optional: GCC 12 then warns, wrongly, of a string read uninitialised.
    const bool typed = Inputs.front().has_value();
    QString text = typed ? std::move(*Inputs.front()) : QString();
    Inputs.pop_front();
    if (!typed) return std::nullopt;
    return text;
}

QStringList TScriptedPrompter::OpenFiles(const QString&, const QString&, bool, const QString&) {
    if (Files.empty()) return {};
    QStringList answer = Files.front();
    Files.pop_front();
    return answer;
}

QString TScriptedPrompter::SaveFile(const QString&, const QString&, const QString& suggestedName,
                                    const TSaveFileOptions&) {
    // Recorded before the queue is checked, so a test sees the suggestion even when it queued no
    // name and the dialog returns an empty text.
    SuggestedNames << suggestedName;
    if (SaveNames.empty()) return {};
    QString answer = SaveNames.front();
    SaveNames.pop_front();
    return answer;
}

QString TScriptedPrompter::PickFolder(const QString&, const QString&) {
    if (Folders.empty()) return {};
    QString answer = Folders.front();
    Folders.pop_front();
    return answer;
}

std::optional<QStringList> TScriptedPrompter::PickFolders(const QString&, const QString&) {
    // Counted before the queue is checked, so cancelled requests are counted too.
    ++FolderListsAsked;
    if (FolderLists.empty()) return std::nullopt;
    std::optional<QStringList> answer = std::move(FolderLists.front());
    FolderLists.pop_front();
    return answer;
}

} // namespace qorv::test
