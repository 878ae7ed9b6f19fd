// The prompter of the running program: real message boxes, input boxes and file dialogs, each owned by the
// active window. A box that asks takes only keys pressed after it appeared, never one held down.
#pragma once

#include "gui/core/Prompter.h"

namespace qorv {

class TWidgetPrompter final : public TPrompter {
public:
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

} // namespace qorv
