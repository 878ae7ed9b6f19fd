// The console program's entry: it reads the command line into the controller's options, prints the help
// texts, runs the controller once and hands back the exit code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TConsoleController;

class TQorvConsole {
public:
    explicit TQorvConsole(std::vector<std::string> arguments);
    virtual ~TQorvConsole();

    // The whole run; returns the exit code.
    int ParseAndRun();

    virtual void WriteHelp();
    void WriteHelpOrder();

private:
    // Fills the controller's options; raises EInvalidInputParam for a missing or invalid value.
    void ReadOptions(TConsoleController& controller);
    // Raises EInvalidInputParam naming the first argument that is neither an option nor an option's value.
    void RefuseUnreadArguments() const;
    // Raises EInvalidInputParam naming both options when more than one item source is given, or when an option
    // that only refines "-p" comes with another source. "-r" filters any source and is not refused.
    void RefuseConflictingOptions() const;
    // The form of an option as given on the command line (lower-cased), or empty when it is absent.
    std::string GivenForm(std::string_view shortForm, std::string_view longForm) const;
    // Both mark the forms they look for (and, for a valued option, the argument after each) as read.
    bool HasFlag(std::string_view shortForm, std::string_view longForm);
    // The value after the first of the two forms present; empty when neither is. The value must exist, be
    // non-empty and not look like an option, else EInvalidInputParam with `message`.
    std::string GetOption(std::string_view shortForm, std::string_view longForm, std::string_view message);
    void MarkRead(std::string_view shortForm, std::string_view longForm, bool withValue);

    std::vector<std::string> arguments_; // options lower-cased, values as given
    std::vector<bool> read_;             // per argument: an option the program knows, or the value of one
    std::unique_ptr<TConsoleController> controller_;
};

} // namespace qorv
