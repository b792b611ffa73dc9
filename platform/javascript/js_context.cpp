#include "platform/javascript/js_context.h"

#include <JavaScriptCore/JavaScript.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

// The engine exports an execution time limit for a context group but declares
// it only in a header it does not install; the declaration is repeated here.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, JSShouldTerminateCallback callback,
                                         void* context);
void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
// So is a script whose text the engine reads in place, without a copy.
typedef struct OpaqueJSScript* JSScriptRef;
JSScriptRef JSScriptCreateReferencingImmortalASCIIText(JSContextGroupRef group, JSStringRef url, int startingLineNumber,
                                                       const char* source, size_t length, JSStringRef* errorMessage,
                                                       int* errorLine);
JSValueRef JSScriptEvaluate(JSContextRef context, JSScriptRef script, JSValueRef thisValue, JSValueRef* exception);
void JSScriptRelease(JSScriptRef script);
}

namespace zorb::javascript {

namespace {

Error jsError(JsErrorCode code, std::string message) {
  return Error(std::string(kJavaScriptDomain), std::move(message), code);
}

std::string toUtf8(JSStringRef string) {
  std::size_t capacity = JSStringGetMaximumUTF8CStringSize(string);
  std::string out(capacity, '\0');
  std::size_t written = JSStringGetUTF8CString(string, out.data(), capacity);
  out.resize(written > 0 ? written - 1 : 0);
  return out;
}

struct ScopedString {
  explicit ScopedString(std::string_view text) {
    std::string copy(text);
    ref = JSStringCreateWithUTF8CString(copy.c_str());
  }
  ~ScopedString() { JSStringRelease(ref); }
  ScopedString(const ScopedString&) = delete;
  ScopedString& operator=(const ScopedString&) = delete;
  JSStringRef ref;
};

std::string valueToString(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string) return {};
  std::string text = toUtf8(string);
  JSStringRelease(string);
  return text;
}

// Strings, numbers, booleans and null are made directly; objects and arrays
// cross as JSON text. Null when the JSON is not accepted.
JSValueRef toValue(JSContextRef context, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return JSValueMakeNull(context);
    case nlohmann::json::value_t::boolean: return JSValueMakeBoolean(context, value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return JSValueMakeNumber(context, value.get<double>());
    case nlohmann::json::value_t::string: {
      ScopedString text(value.get_ref<const std::string&>());
      return JSValueMakeString(context, text.ref);
    }
    default: {
      ScopedString text(value.dump());
      return JSValueMakeFromJSONString(context, text.ref);
    }
  }
}

bool isFunction(JSContextRef context, JSValueRef value) {
  return JSValueIsObject(context, value) && JSObjectIsFunction(context, JSValueToObject(context, value, nullptr));
}

// The JSON value of a result read straight from the engine, as JSON.stringify
// would give it for plain data (strings, numbers, booleans, null, arrays and
// objects of those): no text is written and parsed again, which for large
// strings is most of a call's cost. Nothing for values that need the
// engine's own rules (objects with toJSON, deep nesting); the caller then
// goes through JSON text.
std::optional<nlohmann::json> readValue(JSContextRef context, JSValueRef value, int depth) {
  switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull: return nlohmann::json();
    case kJSTypeBoolean: return nlohmann::json(JSValueToBoolean(context, value));
    case kJSTypeNumber: {
      double number = JSValueToNumber(context, value, nullptr);
      if (!std::isfinite(number)) return nlohmann::json();
      if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0) {
        if (number >= 0) return nlohmann::json(static_cast<std::uint64_t>(number));
        return nlohmann::json(static_cast<std::int64_t>(number));
      }
      return nlohmann::json(number);
    }
    case kJSTypeString: return nlohmann::json(valueToString(context, value));
    case kJSTypeObject: break;
    default: return std::nullopt;  // symbols, big integers
  }
  if (depth > 32) return std::nullopt;
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  ScopedString toJSONName("toJSON");
  if (isFunction(context, JSObjectGetProperty(context, object, toJSONName.ref, nullptr))) return std::nullopt;
  if (JSValueIsArray(context, value)) {
    ScopedString lengthName("length");
    auto length = static_cast<unsigned>(JSValueToNumber(context, JSObjectGetProperty(context, object, lengthName.ref, nullptr), nullptr));
    nlohmann::json array = nlohmann::json::array();
    for (unsigned i = 0; i < length; ++i) {
      JSValueRef element = JSObjectGetPropertyAtIndex(context, object, i, nullptr);
      if (isFunction(context, element)) {
        array.push_back(nullptr);
        continue;
      }
      auto converted = readValue(context, element, depth + 1);
      if (!converted) return std::nullopt;
      array.push_back(std::move(*converted));
    }
    return array;
  }
  nlohmann::json out = nlohmann::json::object();
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  std::size_t count = JSPropertyNameArrayGetCount(names);
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    JSValueRef member = JSObjectGetProperty(context, object, name, nullptr);
    if (JSValueIsUndefined(context, member) || isFunction(context, member)) continue;
    auto converted = readValue(context, member, depth + 1);
    if (!converted) {
      ok = false;
    } else {
      out[toUtf8(name)] = std::move(*converted);
    }
  }
  JSPropertyNameArrayRelease(names);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

struct JsContext::Impl {
  JSContextGroupRef group = nullptr;
  JSGlobalContextRef context = nullptr;
  ConsoleSink sink;
  std::mutex lock;
  std::optional<std::chrono::milliseconds> timeLimit;
  std::atomic<bool> terminated{false};
  std::vector<JSObjectRef> pendingTimers;  // protected from collection while queued
  // The texts of scripts the engine reads in place (evaluateKept); they go
  // only after the engine (the members go after the destructor's body).
  std::vector<std::unique_ptr<const std::string>> keptScripts;

  ~Impl() {
    for (JSObjectRef timer : pendingTimers) JSValueUnprotect(context, timer);
    if (context) forget(context);
    if (context) JSGlobalContextRelease(context);
    if (group) JSContextGroupRelease(group);
  }

  static bool shouldTerminate(JSContextRef, void* self) {
    static_cast<Impl*>(self)->terminated = true;
    return true;
  }

  // Turns a thrown exception into an error, naming a stopped script as timed out.
  Error exceptionError(JSValueRef exception) {
    if (terminated.exchange(false)) return jsError(kTimedOut, "the script ran past its time limit");
    std::string message = valueToString(context, exception);
    if (JSValueIsObject(context, exception)) {
      JSObjectRef object = JSValueToObject(context, exception, nullptr);
      ScopedString lineName("line");
      JSValueRef line = JSObjectGetProperty(context, object, lineName.ref, nullptr);
      if (JSValueIsNumber(context, line)) {
        message += " (line " + std::to_string(static_cast<long long>(JSValueToNumber(context, line, nullptr))) + ")";
      }
    }
    return jsError(kScriptException, message);
  }

  void armTimeLimit() {
    terminated = false;
    if (timeLimit) {
      JSContextGroupSetExecutionTimeLimit(group, static_cast<double>(timeLimit->count()) / 1000.0,
                                          &Impl::shouldTerminate, this);
    } else {
      JSContextGroupClearExecutionTimeLimit(group);
    }
  }

  // Runs callbacks queued with setTimeout, including ones they queue in turn.
  Result<void> drainTimers() {
    while (!pendingTimers.empty()) {
      JSObjectRef timer = pendingTimers.front();
      pendingTimers.erase(pendingTimers.begin());
      JSValueRef exception = nullptr;
      if (JSObjectIsFunction(context, timer)) JSObjectCallAsFunction(context, timer, nullptr, 0, nullptr, &exception);
      JSValueUnprotect(context, timer);
      if (exception) return exceptionError(exception);
    }
    return {};
  }

  void installGlobals();

  // Native callbacks find their context here. The global object stays the
  // engine's own: a global of a class of ours (which could carry the pointer)
  // makes every global lookup of the scripts slower, about a fifth of a
  // typesetting call.
  static std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
  }
  static std::unordered_map<JSGlobalContextRef, Impl*>& registry() {
    static std::unordered_map<JSGlobalContextRef, Impl*> map;
    return map;
  }
  static void remember(JSGlobalContextRef context, Impl* impl) {
    std::lock_guard guard(registryLock());
    registry()[context] = impl;
  }
  static void forget(JSGlobalContextRef context) {
    std::lock_guard guard(registryLock());
    registry().erase(context);
  }
};

namespace {

JsContext::Impl* implOf(JSContextRef context) {
  std::lock_guard guard(JsContext::Impl::registryLock());
  auto found = JsContext::Impl::registry().find(JSContextGetGlobalContext(context));
  return found == JsContext::Impl::registry().end() ? nullptr : found->second;
}

JSValueRef consoleCall(JSContextRef context, JSObjectRef function, size_t count, const JSValueRef arguments[],
                       ConsoleLevel level) {
  (void)function;
  JsContext::Impl* impl = implOf(context);
  if (!impl || !impl->sink) return JSValueMakeUndefined(context);
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += valueToString(context, arguments[i]);
  }
  impl->sink(level, line);
  return JSValueMakeUndefined(context);
}

template <ConsoleLevel level>
JSValueRef consoleFunction(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
                           const JSValueRef arguments[], JSValueRef*) {
  return consoleCall(context, function, count, arguments, level);
}

JSValueRef setTimeoutFunction(JSContextRef context, JSObjectRef, JSObjectRef, size_t count,
                              const JSValueRef arguments[], JSValueRef*) {
  JsContext::Impl* impl = implOf(context);
  if (impl && count > 0 && JSValueIsObject(context, arguments[0])) {
    JSObjectRef callback = JSValueToObject(context, arguments[0], nullptr);
    JSValueProtect(context, callback);
    impl->pendingTimers.push_back(callback);
  }
  return JSValueMakeNumber(context, impl ? static_cast<double>(impl->pendingTimers.size()) : 0);
}

JSValueRef clearTimeoutFunction(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                                JSValueRef*) {
  return JSValueMakeUndefined(context);
}

void setFunction(JSContextRef context, JSObjectRef owner, const char* name, JSObjectCallAsFunctionCallback callback) {
  ScopedString functionName(name);
  JSObjectRef function = JSObjectMakeFunctionWithCallback(context, functionName.ref, callback);
  JSObjectSetProperty(context, owner, functionName.ref, function, kJSPropertyAttributeNone, nullptr);
}

}  // namespace

void JsContext::Impl::installGlobals() {
  JSObjectRef global = JSContextGetGlobalObject(context);
  JSObjectRef console = JSObjectMake(context, nullptr, nullptr);
  setFunction(context, console, "log", &consoleFunction<ConsoleLevel::Info>);
  setFunction(context, console, "info", &consoleFunction<ConsoleLevel::Info>);
  setFunction(context, console, "debug", &consoleFunction<ConsoleLevel::Debug>);
  setFunction(context, console, "warn", &consoleFunction<ConsoleLevel::Warning>);
  setFunction(context, console, "error", &consoleFunction<ConsoleLevel::Error>);
  ScopedString consoleName("console");
  JSObjectSetProperty(context, global, consoleName.ref, console, kJSPropertyAttributeNone, nullptr);
  setFunction(context, global, "setTimeout", &setTimeoutFunction);
  setFunction(context, global, "clearTimeout", &clearTimeoutFunction);
}

namespace {
// Set once the process has made a context: the engine's options are read
// then, and changing them afterwards breaks its compiler threads.
std::atomic<bool> contextMade{false};
// The memory the engine's collector sizes its heaps by.
constexpr gsize kAssumedMemory = gsize{4} << 30;
}  // namespace

bool JsContext::useInterpreterOnly() {
  // The app's scripts (the typesetter, the highlighter) serve a few short
  // calls at a time, for which the interpreter is about as fast (a formula
  // takes some 10 ms), while the compiling tiers keep the code they made:
  // 300 formulas grew the process by 80 MB with them, 10 MB without.
  static std::once_flag once;
  static bool applied = false;
  std::call_once(once, [] {
    if (contextMade.load()) return;
    jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE);
    // The collector sizes each engine's heap by the machine's memory: on a
    // machine of 24 GB it let a heap grow by 8 MB over what it kept before
    // collecting (with 16 GB or less, by some 1.7 MB), which for the
    // typesetter (some 10 MB kept) was a third of its resident memory. As
    // on a 4 GB device, over 300 formulas the typesetter's peak is some
    // 8 MB lower, for a formula about 2 ms slower (some 12 ms before).
    jsc_options_set_size("forceRAMSize", kAssumedMemory);
    applied = true;
  });
  return applied;
}

std::unique_ptr<JsContext> JsContext::create(ConsoleSink sink) {
  contextMade.store(true);
  auto impl = std::make_unique<Impl>();
  impl->sink = std::move(sink);
  impl->group = JSContextGroupCreate();
  impl->context = JSGlobalContextCreateInGroup(impl->group, nullptr);
  Impl::remember(impl->context, impl.get());
  impl->installGlobals();
  return std::unique_ptr<JsContext>(new JsContext(std::move(impl)));
}

JsContext::JsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsContext::~JsContext() = default;

void JsContext::setTimeLimit(std::optional<std::chrono::milliseconds> limit) {
  std::lock_guard guard(impl_->lock);
  impl_->timeLimit = limit;
}

Result<void> JsContext::evaluate(std::string_view script, std::string_view sourceName) {
  std::lock_guard guard(impl_->lock);
  impl_->armTimeLimit();
  ScopedString source(script);
  ScopedString name(sourceName);
  JSValueRef exception = nullptr;
  JSEvaluateScript(impl_->context, source.ref, nullptr, name.ref, 1, &exception);
  if (exception) return impl_->exceptionError(exception);
  return impl_->drainTimers();
}

Result<void> JsContext::evaluateKept(std::string script, std::string_view sourceName) {
  const bool ascii = std::all_of(script.begin(), script.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return evaluate(script, sourceName);
  std::lock_guard guard(impl_->lock);
  auto& text = impl_->keptScripts.emplace_back(std::make_unique<const std::string>(std::move(script)));
  ScopedString name(sourceName);
  JSStringRef syntaxError = nullptr;
  int errorLine = 0;
  JSScriptRef parsed = JSScriptCreateReferencingImmortalASCIIText(impl_->group, name.ref, 1, text->data(), text->size(),
                                                                  &syntaxError, &errorLine);
  if (!parsed) {
    std::string message = syntaxError ? toUtf8(syntaxError) : "the script could not be parsed";
    if (syntaxError) JSStringRelease(syntaxError);
    impl_->keptScripts.pop_back();
    return jsError(kScriptException, message + " (line " + std::to_string(errorLine) + ")");
  }
  impl_->armTimeLimit();
  JSValueRef exception = nullptr;
  JSScriptEvaluate(impl_->context, parsed, nullptr, &exception);
  JSScriptRelease(parsed);
  if (exception) return impl_->exceptionError(exception);
  return impl_->drainTimers();
}

Result<nlohmann::json> JsContext::call(std::string_view functionPath, const nlohmann::json& arguments) {
  std::lock_guard guard(impl_->lock);
  JSContextRef context = impl_->context;
  impl_->armTimeLimit();

  // Resolve "a.b.c" from the global object, remembering the owner for `this`.
  JSObjectRef owner = JSContextGetGlobalObject(context);
  JSValueRef value = owner;
  std::string_view rest = functionPath;
  while (!rest.empty()) {
    std::size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    if (!JSValueIsObject(context, value)) break;
    owner = JSValueToObject(context, value, nullptr);
    ScopedString name(part);
    value = JSObjectGetProperty(context, owner, name.ref, nullptr);
  }
  if (!JSValueIsObject(context, value) || !JSObjectIsFunction(context, JSValueToObject(context, value, nullptr))) {
    return jsError(kNotAFunction, std::string(functionPath) + " is not a function");
  }
  JSObjectRef function = JSValueToObject(context, value, nullptr);

  // The collector does not see this list (it scans the stack, not the
  // heap): each argument is kept from collection until the call is over,
  // or making a later one could free an earlier one.
  struct Arguments {
    JSContextRef context;
    std::vector<JSValueRef> values;
    ~Arguments() {
      for (JSValueRef v : values) JSValueUnprotect(context, v);
    }
  } args{context, {}};
  std::vector<JSValueRef>& values = args.values;
  const nlohmann::json list = arguments.is_array() ? arguments : nlohmann::json::array({arguments});
  values.reserve(list.size());
  for (const auto& argument : list) {
    JSValueRef converted = toValue(context, argument);
    if (!converted) return jsError(kBadValue, "an argument could not be passed as JSON");
    JSValueProtect(context, converted);
    values.push_back(converted);
  }

  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(context, function, owner, values.size(), values.data(), &exception);
  if (exception) return impl_->exceptionError(exception);
  if (auto drained = impl_->drainTimers(); !drained) return drained.error();
  if (!result || JSValueIsUndefined(context, result) || JSValueIsNull(context, result)) return nlohmann::json();
  if (auto read = readValue(context, result, 0)) return std::move(*read);

  JSStringRef json = JSValueCreateJSONString(context, result, 0, &exception);
  if (exception || !json) return jsError(kBadValue, "the result could not be turned into JSON");
  std::string text = toUtf8(json);
  JSStringRelease(json);
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return jsError(kBadValue, "the result was not valid JSON");
  return parsed;
}

}  // namespace zorb::javascript
