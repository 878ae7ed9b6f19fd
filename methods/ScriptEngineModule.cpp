// Finds and opens the module that holds the script engine (libqorv_script.so, built from ScriptHost.cpp).
// SpiderMonkey is a large library: linked into the programs it would cost every start of qorvc more than a
// whole small run, although few runs execute a script.
#include "methods/ScriptHost.h"

#include "platform/OpenedFiles.h"
#include "platform/Process.h"
#include "platform/SharedLibrary.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qorv {

namespace {

constexpr const char* kModuleName = "libqorv_script.so";

// Beside the program, then where an installation puts it, then where this build made it.
std::string FindModule() {
    std::vector<std::string> candidates;
    const std::string program = OwnExecutablePath();
    if (!program.empty()) {
        const std::filesystem::path folder = std::filesystem::path(program).parent_path();
        candidates.push_back((folder / kModuleName).string());
        candidates.push_back((folder / ".." / "lib" / "qorv" / kModuleName).string());
    }
    candidates.emplace_back(QORV_SCRIPT_MODULE_PATH);
    for (const std::string& candidate : candidates)
        if (IsRegularFile(candidate)) return candidate;
    return kModuleName;
}

TSharedLibrary& ScriptModule() {
    static const std::string path = FindModule();
    static TSharedLibrary module(path.c_str());
    return module;
}

std::function<void()>& StartHook() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

std::unique_ptr<TScriptEngine> CreateScriptEngine(std::chrono::milliseconds timeLimit) {
    auto* create = ScriptModule().Get<TNewScriptEngineFunction>(kNewScriptEngineSymbol);
    if (!create)
        throw EScriptEngineError("The JavaScript engine module cannot be loaded (" + std::string(kModuleName) + ")");
    std::string error;
    std::unique_ptr<TScriptEngine> engine(create(timeLimit, error));
    if (!engine) throw EScriptEngineError(error);
    if (StartHook()) StartHook()();
    return engine;
}

void SetScriptEngineStartHookForTests(std::function<void()> hook) {
    StartHook() = std::move(hook);
}

} // namespace qorv
