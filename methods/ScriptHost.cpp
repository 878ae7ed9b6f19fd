// The one source file that includes SpiderMonkey: everything engine-specific stays behind TScriptEngine. It is
// built into the module libqorv_script.so, which the engine loads when a script first runs.
#include "methods/ScriptHost.h"

#include <js/CallArgs.h>
#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/Context.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/RealmOptions.h>
#include <js/RootingAPI.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qorv {

namespace {

// Scripts may read files of up to 100 MiB into strings, which the engine stores as UTF-16.
constexpr std::uint32_t kHeapLimitBytes = std::uint32_t{1} << 30;
// Script recursion ends in the engine's "too much recursion" error well before the thread's stack does; the
// runs happen on the main thread or on threads with the default 8 MiB stack.
constexpr std::size_t kNativeStackQuota = 1024 * 1024;
// How often the watchdog asks again once the limit has passed, for an interrupt that came while no script
// code ran (a native function still busy).
constexpr std::chrono::milliseconds kInterruptRepeat{10};

constexpr const char* kUnreadableException = "Uncaught exception (its text cannot be shown)";
constexpr const char* kStoppedByEngine = "Script stopped by the engine";

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// Engines alive in the process; JS_ShutDown at exit must not run under a live one.
std::atomic<int> liveEngines{0};
thread_local bool engineOnThisThread = false;

void ShutDownEngineAtExit() {
    if (liveEngines.load() == 0) JS_ShutDown();
}

// JS_Init once per process, JS_ShutDown once at exit.
void InitEngineOnce() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = JS_Init();
        if (started) std::atexit(&ShutDownEngineAtExit);
    });
    if (!started) throw EScriptEngineError("The JavaScript engine could not be initialised");
}

// Raised by the argument converters when the engine's conversion failed with its exception pending.
struct TPendingException {};

std::string ToUtf8(JSContext* cx, JS::HandleString text) {
    JSLinearString* linear = JS_EnsureLinearString(cx, text);
    if (!linear) throw TPendingException{};
    std::string result(JS::GetDeflatedUTF8StringLength(linear), '\0');
    const std::size_t written =
        JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(result.data(), result.size()));
    result.resize(written);
    return result;
}

// Texts from files may hold bytes that are no UTF-8: those become U+FFFD rather than an error.
JSString* NewString(JSContext* cx, std::string_view text) {
    if (JSString* made = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()))) return made;
    JS_ClearPendingException(cx);
    std::size_t length = 0;
    JS::TwoByteCharsZ chars =
        JS::LossyUTF8CharsToNewTwoByteCharsZ(cx, JS::UTF8Chars(text.data(), text.size()), &length, js::MallocArena);
    if (!chars) return nullptr;
    JSString* made = JS_NewUCString(cx, JS::UniqueTwoByteChars(chars.get()), length);
    return made;
}

bool ToJsValue(JSContext* cx, const TScriptValue& value, JS::MutableHandleValue out) {
    switch (value.Kind) {
    case TScriptValue::TKind::Undefined:
        out.setUndefined();
        return true;
    case TScriptValue::TKind::Null:
        out.setNull();
        return true;
    case TScriptValue::TKind::Boolean:
        out.setBoolean(value.BooleanValue);
        return true;
    case TScriptValue::TKind::Number:
        out.setNumber(value.NumberValue);
        return true;
    case TScriptValue::TKind::Text:
        break;
    }
    JSString* text = NewString(cx, value.TextValue);
    if (!text) return false;
    out.setString(text);
    return true;
}

class TCallArgs final : public TScriptArgs {
public:
    TCallArgs(JSContext* cx, const JS::CallArgs& args) : cx_(cx), args_(args) {}

    std::size_t Count() const override { return args_.length(); }
    bool IsSymbol(std::size_t index) const override { return args_.get(Index(index)).isSymbol(); }
    std::string Text(std::size_t index) override {
        JS::RootedString text(cx_, JS::ToString(cx_, args_.get(Index(index))));
        if (!text) throw TPendingException{};
        return ToUtf8(cx_, text);
    }
    std::int32_t Int32(std::size_t index) override {
        std::int32_t result = 0;
        if (!JS::ToInt32(cx_, args_.get(Index(index)), &result)) throw TPendingException{};
        return result;
    }
    double Number(std::size_t index) override {
        double result = 0;
        if (!JS::ToNumber(cx_, args_.get(Index(index)), &result)) throw TPendingException{};
        return result;
    }

private:
    static unsigned Index(std::size_t index) { return static_cast<unsigned>(index); }

    JSContext* cx_;
    const JS::CallArgs& args_;
};

std::string TimeoutText(std::int64_t elapsedMs) {
    return "Script timeout: Running time: " + std::to_string(elapsedMs) + "ms";
}

class TSpiderMonkeyEngine final : public TScriptEngine {
public:
    // Raises EScriptEngineError when a step of the set-up fails.
    explicit TSpiderMonkeyEngine(std::chrono::milliseconds timeLimit) : timeLimit_(timeLimit) {
        InitEngineOnce();
        if (engineOnThisThread) throw EScriptEngineError("A script is already running on this thread");
        cx_ = JS_NewContext(kHeapLimitBytes);
        if (!cx_) throw EScriptEngineError("The JavaScript engine could not create a context");
        engineOnThisThread = true;
        ++liveEngines;
        try {
            SetUp();
        } catch (...) {
            Close();
            throw;
        }
    }

    ~TSpiderMonkeyEngine() override { Close(); }

    void DefineFunction(const char* name, unsigned argCount, TScriptNative native) override {
        JSAutoRealm realm(cx_, *global_);
        JSFunction* function = js::DefineFunctionWithReserved(cx_, *global_, name, &CallNative, argCount, 0);
        if (!function) {
            JS_ClearPendingException(cx_);
            throw EScriptEngineError(std::string("The JavaScript engine could not define ") + name);
        }
        js::SetFunctionNativeReserved(JS_GetFunctionObject(function), 0,
                                      JS::Int32Value(static_cast<std::int32_t>(natives_.size())));
        natives_.push_back(std::move(native));
    }

    bool Evaluate(std::string_view text, bool strict) override {
        if (!clockStarted_) StartClock();
        JSAutoRealm realm(cx_, *global_);
        JS::CompileOptions options(cx_);
        options.setFileAndLine("main", 1).setNoScriptRval(true);
        if (strict) options.setForceStrictMode();
        JS::SourceText<mozilla::Utf8Unit> source;
        JS::RootedValue result(cx_);
        if (source.init(cx_, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
            JS::Evaluate(cx_, options, source, &result))
            return true;
        // An interrupted evaluation leaves no exception behind. Taking the exception's text can run script code
        // (its toString), which the time limit may stop as well.
        if (!timedOut_) errorText_ = PendingExceptionText();
        if (timedOut_) errorText_ = timeoutText_;
        return false;
    }

    const std::string& ErrorText() const override { return errorText_; }
    bool TimedOut() const override { return timedOut_; }

private:
    void SetUp() {
        JS_SetContextPrivate(cx_, this);
        JS_SetNativeStackQuota(cx_, kNativeStackQuota);
        if (!JS::InitSelfHostedCode(cx_))
            throw EScriptEngineError("The JavaScript engine could not load its built-in code");
        if (!JS_AddInterruptCallback(cx_, &OnInterrupt))
            throw EScriptEngineError("The JavaScript engine refused the time limit");
        JS::RealmOptions options;
        JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global) throw EScriptEngineError("The JavaScript engine could not create a global object");
        JSAutoRealm realm(cx_, global);
        if (!JS::InitRealmStandardClasses(cx_))
            throw EScriptEngineError("The JavaScript engine could not set up its standard objects");
        global_.emplace(cx_, global);
        watchdog_ = std::thread([this] { WatchTime(); });
    }

    // The watchdog first, as it uses the context; the roots before the context they live in.
    void Close() {
        if (!cx_) return;
        if (watchdog_.joinable()) {
            {
                std::lock_guard lock(watchdogMutex_);
                watchdogStop_ = true;
            }
            watchdogWake_.notify_one();
            watchdog_.join();
        }
        global_.reset();
        JS_DestroyContext(cx_);
        cx_ = nullptr;
        engineOnThisThread = false;
        --liveEngines;
    }

    // The limit counts from here: all that came before was the engine's own start.
    void StartClock() {
        {
            std::lock_guard lock(watchdogMutex_);
            start_ = std::chrono::steady_clock::now();
            clockStarted_ = true;
        }
        watchdogWake_.notify_one();
    }

    // The engine calls this on the script's thread after an interrupt was requested (by the watchdog, or by
    // the engine itself for its own reasons); false stops the script with an uncatchable interruption.
    static bool OnInterrupt(JSContext* cx) {
        auto* engine = static_cast<TSpiderMonkeyEngine*>(JS_GetContextPrivate(cx));
        // Written on this thread only, so read here without the lock.
        if (!engine->clockStarted_) return true;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - engine->start_);
        if (elapsed < engine->timeLimit_) return true;
        if (!engine->timedOut_) engine->timeoutText_ = TimeoutText(elapsed.count());
        engine->timedOut_ = true;
        return false;
    }

    static bool CallNative(JSContext* cx, unsigned argc, JS::Value* vp) {
        const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
        auto* engine = static_cast<TSpiderMonkeyEngine*>(JS_GetContextPrivate(cx));
        const JS::Value& slot = js::GetFunctionNativeReserved(&args.callee(), 0);
        TCallArgs callArgs(cx, args);
        try {
            const TScriptValue result = engine->natives_[static_cast<std::size_t>(slot.toInt32())](callArgs);
            return ToJsValue(cx, result, args.rval());
        } catch (const TPendingException&) {
            return false;
        } catch (const std::exception& error) {
            JS_ReportErrorUTF8(cx, "%s", error.what());
            return false;
        }
    }

    // The watchdog waits for the clock to start, sleeps until the limit and then keeps asking the engine to call
    // OnInterrupt until the engine goes.
    void WatchTime() {
        std::unique_lock lock(watchdogMutex_);
        watchdogWake_.wait(lock, [this] { return watchdogStop_ || clockStarted_; });
        auto wakeAt = start_ + timeLimit_;
        while (!watchdogWake_.wait_until(lock, wakeAt, [this] { return watchdogStop_; })) {
            JS_RequestInterruptCallback(cx_);
            wakeAt = std::chrono::steady_clock::now() + kInterruptRepeat;
        }
    }

    std::string PendingExceptionText() {
        if (!JS_IsExceptionPending(cx_)) return kStoppedByEngine;
        JS::RootedValue exception(cx_);
        const bool taken = JS_GetPendingException(cx_, &exception);
        JS_ClearPendingException(cx_);
        if (!taken) return kUnreadableException;
        JS::RootedString text(cx_, JS::ToString(cx_, exception));
        std::string result;
        if (text) {
            try {
                result = ToUtf8(cx_, text);
            } catch (const TPendingException&) {
                // The text itself could not be converted: the script's failure is still reported, as an
                // unreadable exception, and the new pending exception is cleared below.
            }
        }
        JS_ClearPendingException(cx_);
        // An empty text would read as success to the caller.
        return result.empty() ? kUnreadableException : result;
    }

    const std::chrono::milliseconds timeLimit_;
    // Set by the first evaluation, under watchdogMutex_.
    std::chrono::steady_clock::time_point start_;
    bool clockStarted_ = false;
    JSContext* cx_ = nullptr;
    std::optional<JS::PersistentRootedObject> global_;
    std::vector<TScriptNative> natives_;
    std::string errorText_;
    std::string timeoutText_;
    bool timedOut_ = false;

    std::thread watchdog_;
    std::mutex watchdogMutex_;
    std::condition_variable watchdogWake_;
    bool watchdogStop_ = false;
};

} // namespace

} // namespace qorv

// The module's entry (TNewScriptEngineFunction). Nothing is thrown across the module's edge.
extern "C" __attribute__((visibility("default"))) qorv::TScriptEngine*
QorvNewScriptEngine(std::chrono::milliseconds timeLimit, std::string& error) noexcept {
    try {
        return new qorv::TSpiderMonkeyEngine(timeLimit);
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "The JavaScript engine could not be started";
    }
    return nullptr;
}
