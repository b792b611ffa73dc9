// A JavaScript engine context (JavaScriptCore) that evaluates scripts and
// calls global functions with JSON-shaped arguments.
//
// The bare engine has no `console` output and no timers: the context installs
// a `console` whose messages go to the given log sink, and `setTimeout` /
// `clearTimeout` whose callbacks run after the evaluation or call that
// scheduled them returns (the delay is ignored). Every evaluation and call
// can be bounded by a time limit; a script that runs past it is terminated
// and reported as `timedOut`, and the context stays usable. A process that
// calls `useInterpreterOnly` first runs its scripts in the engine's
// interpreter, as an app's engine on the phone does.
//
// Thread safety: one context may be used from any thread, one call at a time
// (calls are serialised by an internal lock).
//
// Example:
//   auto context = JsContext::create();
//   context->evaluate(bundleText, "mathjax.js");
//   auto svg = context->call("zorbMath.typeset", {"x^2", options});
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/runtime/result.h"

namespace zorb::javascript {

enum class ConsoleLevel { Debug, Info, Warning, Error };

using ConsoleSink = std::function<void(ConsoleLevel, const std::string&)>;

// Errors produced here have the domain "javascript" and one of these codes.
inline constexpr std::string_view kJavaScriptDomain = "javascript";
enum JsErrorCode : int {
  kScriptException = 1,  // the script threw; the message is the exception's text
  kTimedOut = 2,         // the time limit ran out and the script was stopped
  kNotAFunction = 3,     // the called path does not name a function
  kBadValue = 4,         // an argument or result could not cross as JSON
};

class JsContext {
 public:
  // A context with the console routed to `sink` (discarded when null).
  static std::unique_ptr<JsContext> create(ConsoleSink sink = nullptr);
  // Turns the engine's compilers off for the whole process: its scripts run
  // in the interpreter, which keeps far less memory for many short calls;
  // and has its collector size heaps as on a device of 4 GB, whatever the
  // machine's memory, so that it collects before a heap grows by megabytes.
  // Only before the process's first JavaScriptCore machine (its first
  // context here, its first web page): the engine reads its options then,
  // and changing them later breaks its compiler threads. False (and
  // nothing changed) when a context was made already; any thread, once.
  static bool useInterpreterOnly();
  ~JsContext();
  JsContext(const JsContext&) = delete;
  JsContext& operator=(const JsContext&) = delete;

  // Time allowed for each later evaluate() or call(); none by default.
  void setTimeLimit(std::optional<std::chrono::milliseconds> limit);

  // Runs a script in the global scope. A thrown exception becomes an error
  // carrying its message (and source line when known).
  Result<void> evaluate(std::string_view script, std::string_view sourceName = "script");
  // As evaluate, for a script the context keeps for as long as it lives
  // (a library's bundle): the engine reads plain ASCII text where it lies,
  // where evaluate hands it a copy, which the engine copies twice more
  // (once as 16-bit characters, twice the size), so that a bundle of
  // megabytes costs its size once, not four or five times at its start.
  // Other text goes through evaluate.
  Result<void> evaluateKept(std::string script, std::string_view sourceName = "script");

  // Calls the function at a dotted global path ("zorbMath.typeset") with
  // `this` set to its owner. Arguments and the result cross as JSON values
  // (as JSON.stringify and JSON.parse would carry them); `undefined` comes
  // back as null. Strings and plain data cross without JSON text.
  Result<nlohmann::json> call(std::string_view functionPath, const nlohmann::json& arguments = nlohmann::json::array());

 public:
  struct Impl;  // engine state; public only so the engine's callbacks can reach it

 private:
  explicit JsContext(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::javascript
