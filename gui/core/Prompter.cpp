/*
 * Keeps a stack of borrowed prompters, whose top one answers every request, and builds the common
 * message boxes on it. SetPrompter pushes a prompter, or pops the top one when given nullptr; a
 * pop on an empty stack does nothing.
 */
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
    // Only Yes gives true; No or any other answer gives false.
    return Prompter().Message(TMessageKind::Confirmation, text, TMessageButtons::YesNo) == TAnswer::Yes;
}

void ShowWarningList(const QString& heading, QStringList lines, qsizetype shown, const QString& more) {
    // With 12 lines, shown 10 and more "%d more", the box lists the first 10 lines and then "2
    // more".
    if (lines.size() > shown) {
        const qsizetype left = lines.size() - shown;
        lines.resize(shown);
        // `more` is copied first because replace works in place on a const reference.
        lines << QString(more).replace(QLatin1String("%d"), QString::number(left));
    }
    Prompter().Message(TMessageKind::Warning, heading + "\n\n" + lines.join('\n'), TMessageButtons::Ok);
}

} // namespace qorv
