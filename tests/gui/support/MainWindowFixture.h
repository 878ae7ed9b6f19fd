// What tests of the main window share: settings on disk reset to the defaults (the window reads "config.json"
// again when it applies them), and a window made as the program makes it, start-up questions answered in code.
#pragma once

#include "core/Config.h"
#include "gui/main/QorvMain.h"

#include <memory>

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

} // namespace qorv::test
