// Every message box, input box and file dialog of the desktop program goes through one prompter, so that
// tests answer them in code. The program installs a prompter that shows real dialogs (gui/main); a test
// installs one that answers from a script and records what was asked.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qorv {

enum class TMessageKind { Information, Warning, Error, Confirmation };
enum class TMessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TAnswer { Ok, Cancel, Yes, No };

// How a save dialog treats the name the user gives.
struct TSaveFileOptions {
    // Added, after a dot, to a name given without a suffix, before the dialog looks for an existing file.
    QString DefaultSuffix;
    // The dialog asks before a chosen file that exists is replaced; off for callers that ask themselves.
    bool ConfirmOverwrite = true;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;
    // `caption` is the box's title; an empty one gives the program's name.
    virtual TAnswer Message(TMessageKind kind, const QString& text, TMessageButtons buttons,
                            const QString& caption) = 0;
    TAnswer Message(TMessageKind kind, const QString& text, TMessageButtons buttons) {
        return Message(kind, text, buttons, QString());
    }
    // The text typed, or nothing when the box was cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value) = 0;
    // Chosen existing files (empty when cancelled). `filter` is in Qt's form ("Text list (*.txt);;All (*)");
    // the dialog opens in `startFolder` when one is given.
    virtual QStringList OpenFiles(const QString& title, const QString& filter, bool multiple,
                                  const QString& startFolder = {}) = 0;
    // The file to write, or an empty text when cancelled. `suggestedName` may name a folder as well.
    virtual QString SaveFile(const QString& title, const QString& filter, const QString& suggestedName,
                             const TSaveFileOptions& options) = 0;
    QString SaveFile(const QString& title, const QString& filter, const QString& suggestedName) {
        return SaveFile(title, filter, suggestedName, TSaveFileOptions());
    }
    // A chosen existing folder, or an empty text when cancelled.
    virtual QString PickFolder(const QString& title, const QString& startFolder) = 0;
    // Several folders at once: the chosen existing folders in the order chosen, each once; an empty list when OK
    // was given with none chosen; nothing when cancelled. Without `startFolder` it opens where it was last left.
    virtual std::optional<QStringList> PickFolders(const QString& title, const QString& startFolder) = 0;
};

// The prompter in use. Borrowed: it must outlive its installation; nullptr restores the one installed before
// it. Asking with none installed is a programming fault and throws std::logic_error.
void SetPrompter(TPrompter* prompter);
TPrompter& Prompter();

// Shorthands for the common boxes.
void ShowInformation(const QString& text);
void ShowError(const QString& text);
bool Confirm(const QString& text); // Yes / No; true for Yes
// A warning of `heading`, an empty line and `lines`, one to a line. Past `shown` lines the rest is only counted, in
// `more` with "%d" as their number: a box taller than the screen would hide its own OK button.
void ShowWarningList(const QString& heading, QStringList lines, qsizetype shown, const QString& more);

} // namespace qorv
