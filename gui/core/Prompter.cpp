#include "gui/core/Prompter.h"

#include <stdexcept>
#include <vector>

namespace qorv {

namespace {
// Installed prompters, the last one in use: a test's prompter stacks over the program's and gives it back.
std::vector<TPrompter*>& InstalledPrompters() {
    static std::vector<TPrompter*> installed;
    return installed;
}
} // namespace

void SetPrompter(TPrompter* prompter) {
    auto& installed = InstalledPrompters();
    if (prompter) installed.push_back(prompter);
    else if (!installed.empty()) installed.pop_back();
}

TPrompter& Prompter() {
    if (InstalledPrompters().empty()) throw std::logic_error("No prompter installed");
    return *InstalledPrompters().back();
}

void ShowInformation(const QString& text) { Prompter().Message(TMessageKind::Information, text, TMessageButtons::Ok); }

void ShowError(const QString& text) { Prompter().Message(TMessageKind::Error, text, TMessageButtons::Ok); }

bool Confirm(const QString& text) {
    return Prompter().Message(TMessageKind::Confirmation, text, TMessageButtons::YesNo) == TAnswer::Yes;
}

} // namespace qorv
