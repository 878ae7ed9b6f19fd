// The JavaScript engine behind the Script method, reduced to what one run needs: a fresh engine with a heap
// cap and a time limit, global code evaluated in one shared global scope, native functions bound as globals,
// and the text of the error that ended an evaluation. Only ScriptHost.cpp sees the engine's own headers; it is
// built into a module of its own (ScriptEngineModule.cpp loads it).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qorv {

// The engine could not be started or set up; the message says which step failed.
class EScriptEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value handed back to a script by a native function.
struct TScriptValue {
    enum class TKind : std::uint8_t { Undefined, Null, Boolean, Number, Text };

    TKind Kind = TKind::Undefined;
    bool BooleanValue = false;
    double NumberValue = 0;
    std::string TextValue;

    static TScriptValue Undefined() { return {}; }
    static TScriptValue Null() { return {TKind::Null, false, 0, {}}; }
    static TScriptValue Boolean(bool value) { return {TKind::Boolean, value, 0, {}}; }
    static TScriptValue Number(double value) { return {TKind::Number, false, value, {}}; }
    static TScriptValue Text(std::string value) { return {TKind::Text, false, 0, std::move(value)}; }
};

// The arguments of one native call, converted when asked for by the engine's own rules (JavaScript's String(),
// ToInt32 and Number()). A conversion can run script code (a toString of the script's) and fail; the
// converters then raise, the engine's exception stays pending, and the script sees it thrown by the call.
class TScriptArgs {
public:
    virtual ~TScriptArgs() = default;
    virtual std::size_t Count() const = 0;
    virtual bool IsSymbol(std::size_t index) const = 0;
    virtual std::string Text(std::size_t index) = 0;
    virtual std::int32_t Int32(std::size_t index) = 0;
    virtual double Number(std::size_t index) = 0;
};

// A native function; any other exception it raises reaches the script as an error with the exception's text.
using TScriptNative = std::function<TScriptValue(TScriptArgs& args)>;

// One engine: a context and its global scope, living on the thread that made it, for one run. A thread holds
// one engine at a time.
class TScriptEngine {
public:
    virtual ~TScriptEngine() = default;

    // Binds native as the global function `name` with the given declared argument count. Raises
    // EScriptEngineError when the engine refuses.
    virtual void DefineFunction(const char* name, unsigned argCount, TScriptNative native) = 0;
    // Evaluates text as global code (file name "main"), in strict mode when asked. False when it ended in an
    // exception or was stopped; ErrorText then says why.
    virtual bool Evaluate(std::string_view text, bool strict) = 0;

    // The exception as text ("ReferenceError: x is not defined"), or after the time limit the time-out text
    // "Script timeout: Running time: <ms>ms".
    virtual const std::string& ErrorText() const = 0;
    // True once the time limit stopped an evaluation.
    virtual bool TimedOut() const = 0;
};

// An engine whose evaluations stop once timeLimit has passed since its first evaluation began (time spent
// outside script code from then on counts too). The engine's own start (loading its module, its context, its
// built-in code) and the natives bound before the first evaluation do not count: on a busy machine they take
// seconds, which are no part of the user's script. The engine lives in a module of its own, loaded on the first
// call, as most runs of the programs never run a script. Raises EScriptEngineError when the module or the engine
// cannot be started.
std::unique_ptr<TScriptEngine> CreateScriptEngine(std::chrono::milliseconds timeLimit);

// Tests only: called at the end of each CreateScriptEngine, where a slow start of the engine spends its time.
// An empty function (the default) removes it.
void SetScriptEngineStartHookForTests(std::function<void()> hook);

// The module's entry, looked up by this name: a new engine, or null with the reason in error.
using TNewScriptEngineFunction = TScriptEngine*(std::chrono::milliseconds timeLimit, std::string& error) noexcept;
inline constexpr const char* kNewScriptEngineSymbol = "QorvNewScriptEngine";

} // namespace qorv
