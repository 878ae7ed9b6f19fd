// The batch runner of the console program: it prints a header when a run starts, one result line per
// processed item and a summary at the end. Every confirmation keeps the base answer (yes), so a real run is
// never held up waiting for a person who is not there.
#pragma once

#include "methods/BatchRunner.h"

#include <functional>
#include <string>
#include <string_view>

namespace qorv {

class TBatchRunnerConsole : public TBatchRunner {
public:
    // Receives every line the runner prints, without its line break.
    std::function<void(std::string_view line)> Output;

    void BatchStarted() override;
    void BatchFinished() override;
    void ItemProcessed(TRenInfo& item) override;

    // The ids of the runner's methods in run order, separated by ", ".
    std::string MethodIdList() const;

private:
    std::string line_; // the result line being made
    void Write(std::string_view line) const;
};

} // namespace qorv
