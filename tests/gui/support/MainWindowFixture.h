// What tests of the main window share: settings on disk reset to the defaults (the window reads "config.json"
// again when it applies them), a window made as the program makes it, start-up questions answered in code, and
// method lists of Replace methods told apart by their texts.
#pragma once

#include "core/Config.h"
#include "gui/main/MethodList.h"
#include "gui/main/QorvMain.h"
#include "methods/MethodPersist.h"
#include "methods/Replace.h"

#include <memory>
#include <string>

namespace qorv::test {

inline void ResetMainWindowSettings() {
    Config().SetDefaults();
    Config().Language = "en";
    Config().SkipPreRenaming = true;
    Config().Save();
}

inline std::unique_ptr<TQorvMain> MakeMainWindow(QStringList arguments = {}, TQorvMain::TStartupDialogs dialogs = {}) {
    if (!dialogs.ChooseLanguage) dialogs.ChooseLanguage = [](QWidget*) { return true; };
    return std::make_unique<TQorvMain>(std::move(arguments), std::move(dialogs));
}

// Writes a method list of one Replace method that puts in `text`; returns `fileName`.
inline QString WriteReplaceList(const QString& fileName, const std::string& text) {
    TBatchMethodPersist::TMethods methods;
    auto replace = std::make_unique<TBatchMethodReplace>();
    replace->ReplaceText = text;
    methods.push_back(std::move(replace));
    TBatchMethodPersist::SaveToFile(fileName.toStdString(), methods, nullptr, BatchModeRename, "", false);
    return fileName;
}

// The window's methods in order: what a Replace method puts in, any other method by its name.
inline QStringList ReplaceTexts(TQorvMain& window) {
    QStringList texts;
    for (const TBatchMethod* method : window.MethodPanel().Methods())
        if (const auto* replace = dynamic_cast<const TBatchMethodReplace*>(method))
            texts << QString::fromStdString(replace->ReplaceText);
        else
            texts << QString::fromStdString(method->GetMethodName());
    return texts;
}

} // namespace qorv::test
