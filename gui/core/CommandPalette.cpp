/*
 * Holds the palette's commands in insertion order, each owned through a unique_ptr, and a recent
 * list of raw pointers into them. Because each command lives on the heap, a pointer stays valid
 * when later commands are appended, and nothing here ever removes one. AddCommand and AddDynamic
 * fill the list. MarkUsed, LoadRecent and SaveRecent keep the recent list, matched across runs by
 * the stored Caption. Lines turns the whole of it into what the list shows for a typed filter.
 */
#include "gui/core/CommandPalette.h"

#include "base/NameTexts.h"
#include "gui/core/GuiText.h"

#include <algorithm>

namespace qorv {

namespace {

// Keeps a fixed Caption for saving and finding in the recent list, while the shown caption comes
// from the callback at each call; with an empty callback the stored Caption is shown.
class TDynamicCommand final : public TCommand {
public:
    TDynamicCommand(QString caption, std::function<QString()> shown, std::function<void()> run)
        : TCommand(std::move(caption), std::move(run)), shown_(std::move(shown)) {}
    QString GetCaption() const override { return shown_ ? shown_() : Caption; }

private:
    std::function<QString()> shown_;
};

} // namespace

TCommand* TCommandPalette::AddCommand(const QString& prefix, const QString& text, std::function<void()> run) {
    // A rejected text gives nullptr and adds nothing. "More" is compared in the current
    // translation, so the translated word is caught as well.
    if (text.isEmpty() || text == "-" || text == Tr("lang.txtmore", "More") || text == "..." || !run) return nullptr;
    QString caption = prefix.isEmpty() ? text : prefix + " > " + text;
    // "..." goes before "..", so with prefix "Add" the text "Add &files..." becomes "Add > Add
    // files".
    caption.remove('&').remove(QLatin1String("...")).remove(QLatin1String(".."));
    commands_.push_back(std::make_unique<TCommand>(caption, std::move(run)));
    return commands_.back().get();
}

TCommand* TCommandPalette::AddDynamic(const QString& caption, std::function<QString()> shownCaption,
                                      std::function<void()> run) {
    commands_.push_back(std::make_unique<TDynamicCommand>(caption, std::move(shownCaption), std::move(run)));
    return commands_.back().get();
}

TCommand* TCommandPalette::FindByCaption(const QString& text) const {
    for (const auto& command : commands_)
        if (command->GetCaption() == text) return command.get();
    return nullptr;
}

void TCommandPalette::MarkUsed(TCommand* command) {
    if (!command) return;
    // A command already listed is moved, not doubled: marking C on [A, B, C] gives [C, A, B].
    std::erase(recent_, command);
    recent_.insert(recent_.begin(), command);
    if (recent_.size() > kMaxRecent) recent_.resize(kMaxRecent);
}

void TCommandPalette::LoadRecent(const std::vector<std::string>& captions) {
    recent_.clear();
    // The walk runs over commands_, not over the captions, so the list follows palette order
    // rather than the saved order. Saved captions that no current command has are dropped.
    for (const auto& command : commands_)
        if (std::find(captions.begin(), captions.end(), S(command->Caption)) != captions.end())
            recent_.push_back(command.get());
    if (recent_.size() > kMaxRecent) recent_.resize(kMaxRecent);
}

std::vector<std::string> TCommandPalette::SaveRecent() const {
    std::vector<std::string> captions;
    for (const TCommand* command : recent_)
        captions.push_back(S(command->Caption));
    return captions;
}

QStringList TCommandPalette::Lines(const QString& filter) const {
    QStringList lines;
    const std::string wanted = S(filter.toLower());
    // The recent block and its "--" line appear only with an empty filter, and each recent command
    // shows again in the full list below it.
    if (wanted.empty() && !recent_.empty()) {
        for (const TCommand* command : recent_)
            lines << command->GetCaption();
        lines << QStringLiteral("--");
    }
    for (const auto& command : commands_) {
        const QString caption = command->GetCaption();
        // The filter "lmm" keeps "List > Mark > Mark all", since l, m and m appear in that order
        // in the lower-cased caption.
        if (IsSubsequence(S(caption.toLower()), wanted)) lines << caption;
    }
    return lines;
}

} // namespace qorv
