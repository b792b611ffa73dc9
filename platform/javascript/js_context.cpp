#include "platform/javascript/js_context.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <mutex>
#include <vector>

// The engine exports an execution time limit for a context group but declares
// it only in a header it does not install; the declaration is repeated here.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, JSShouldTerminateCallback callback,
                                         void* context);
void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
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

}  // namespace

struct JsContext::Impl {
  JSContextGroupRef group = nullptr;
  JSGlobalContextRef context = nullptr;
  ConsoleSink sink;
  std::mutex lock;
  std::optional<std::chrono::milliseconds> timeLimit;
  std::atomic<bool> terminated{false};
  std::vector<JSObjectRef> pendingTimers;  // protected from collection while queued

  ~Impl() {
    for (JSObjectRef timer : pendingTimers) JSValueUnprotect(context, timer);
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
};

namespace {

JsContext::Impl* implOf(JSContextRef context) {
  JSObjectRef global = JSContextGetGlobalObject(context);
  return static_cast<JsContext::Impl*>(JSObjectGetPrivate(global));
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

std::unique_ptr<JsContext> JsContext::create(ConsoleSink sink) {
  auto impl = std::make_unique<Impl>();
  impl->sink = std::move(sink);
  impl->group = JSContextGroupCreate();
  // A global object class with private storage, so native callbacks can find
  // the context they belong to.
  JSClassDefinition definition = kJSClassDefinitionEmpty;
  definition.className = "Global";
  JSClassRef globalClass = JSClassCreate(&definition);
  impl->context = JSGlobalContextCreateInGroup(impl->group, globalClass);
  JSClassRelease(globalClass);
  JSObjectSetPrivate(JSContextGetGlobalObject(impl->context), impl.get());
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

  std::vector<JSValueRef> values;
  const nlohmann::json list = arguments.is_array() ? arguments : nlohmann::json::array({arguments});
  for (const auto& argument : list) {
    ScopedString text(argument.dump());
    JSValueRef converted = JSValueMakeFromJSONString(context, text.ref);
    if (!converted) return jsError(kBadValue, "an argument could not be passed as JSON");
    values.push_back(converted);
  }

  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(context, function, owner, values.size(), values.data(), &exception);
  if (exception) return impl_->exceptionError(exception);
  if (auto drained = impl_->drainTimers(); !drained) return drained.error();
  if (!result || JSValueIsUndefined(context, result) || JSValueIsNull(context, result)) return nlohmann::json();

  JSStringRef json = JSValueCreateJSONString(context, result, 0, &exception);
  if (exception || !json) return jsError(kBadValue, "the result could not be turned into JSON");
  std::string text = toUtf8(json);
  JSStringRelease(json);
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return jsError(kBadValue, "the result was not valid JSON");
  return parsed;
}

}  // namespace zorb::javascript
