// The command palette's model: every command of the main window under a caption ("List > Mark > Mark all"),
// found by typing some of its letters in order, and the five commands run last.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qorv {

class TCommand {
public:
    TCommand(QString caption, std::function<void()> run) : Caption(std::move(caption)), run_(std::move(run)) {}
    virtual ~TCommand() = default;
    // The caption as stored; the recent list is saved and found by it.
    QString Caption;
    // The caption shown; a recent-list slot shows the file it would load, or nothing.
    virtual QString GetCaption() const { return Caption; }
    virtual void Execute() const {
        if (run_) run_();
    }

private:
    std::function<void()> run_;
};

class TCommandPalette {
public:
    static constexpr int kMaxRecent = 5;

    // Appends a command unless the text is empty, "-", "...", the word "More" or there is nothing to run;
    // the caption is the prefix, " > " and the text, with every "&", "..." and ".." taken out. Returns the
    // command, or nullptr when none was added.
    TCommand* AddCommand(const QString& prefix, const QString& text, std::function<void()> run);
    // Appends a command whose shown caption is worked out anew each time (the recent method lists).
    TCommand* AddDynamic(const QString& caption, std::function<QString()> shownCaption, std::function<void()> run);

    // The first command whose shown caption is exactly `text`; nullptr when none.
    TCommand* FindByCaption(const QString& text) const;
    // Puts the command at the front of the recent list, keeping at most five.
    void MarkUsed(TCommand* command);
    // The recent list from the stored captions, in palette order; and the captions to store, most recent first.
    void LoadRecent(const std::vector<std::string>& captions);
    std::vector<std::string> SaveRecent() const;

    // The lines the list shows for a filter: with an empty filter the recent commands and "--" first; then
    // every command whose shown caption, lower-cased, holds the filter's letters in order.
    QStringList Lines(const QString& filter) const;

    const std::vector<std::unique_ptr<TCommand>>& Commands() const { return commands_; }
    const std::vector<TCommand*>& Recent() const { return recent_; }

private:
    std::vector<std::unique_ptr<TCommand>> commands_;
    std::vector<TCommand*> recent_;
};

} // namespace qorv
