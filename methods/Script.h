// The Script method: computes new names with user JavaScript. Each Apply is one run: a fresh engine
// evaluates a fixed prelude, the user's pre-batch script, the user's function body for one item and a fixed
// loop that calls it for every item, in one global scope and within a time limit. Any script error gives
// every item of the run status 124. Also the completion entries the script editor offers.
#pragma once

#include "methods/BatchMethod.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TScriptEngine;

class TBatchMethodScript : public TBatchMethod {
public:
    static constexpr std::string_view kDefaultScript = "return item.newBasename;";

    // The body of the function called for each item (as `this` and `item`, with its `index`).
    std::string Script{kDefaultScript};
    std::string PreScript;
    TApplyTo ApplyTo = TApplyTo::Name;

    std::string GetDisplayName() const override;
    std::string GetMethodName() const override;
    void LoadFromJSON(const nlohmann::ordered_json& object) override;
    nlohmann::ordered_json SaveToJSON() const override;
    void LoadFromStrings(const TNameValueList& list) override;
    void SaveToStrings(TNameValueList& list) const override;
    // Runs the script over every item given, checked or not, whatever the condition says.
    void Apply(const TRenInfoRefs& items, bool testOnly, TRunContext& context) override;

protected:
    // Not called: the script sees the whole list at once.
    void ApplyItem(TRenInfo& item, int index, TRunContext& context) override;
};

// One run of a script over the items of one Apply.
class TScriptRun {
public:
    TScriptRun(const TRenInfoRefs& items, TRunContext& context) : Items(items), Context(context) {}

    const TRenInfoRefs& Items; // not owned
    TRunContext& Context;
    std::string PreScript;
    std::string Script;
    TApplyTo ApplyTo = TApplyTo::Name;

    // Evaluates prelude, pre-batch script, item function and loop, stopping at the first failure; ScriptError
    // tells how it ended.
    void Run();

    // The item at a script's index, or null when the index names none.
    TRenInfo* ScriptItemAt(std::int32_t index) const;

    // The texts the engine evaluates besides the user's.
    std::string PreludeText() const;
    std::string ItemFunctionText() const;
    std::string LoopText() const;

    // 3000 ms and 10 ms per item, counted from the engine's first evaluation.
    static std::chrono::milliseconds TimeLimit(std::size_t itemCount);
    // The completion entries for a word typed in the script editor (letter case counts); none for other words.
    static std::vector<std::string> GetCompletionItems(std::string_view word);
};

// How the last run ended: empty when it succeeded, else the error text every item got.
const std::string& ScriptError();
// The log lines of the last run, in the order written; emptied when a run starts.
const std::vector<std::string>& ScriptLogLines();
// False until the first run of this process starts: before it there is no log, not an empty one.
bool ScriptHasRun();
// For the script functions that log.
void AddScriptLogLine(std::string line);

} // namespace qorv
