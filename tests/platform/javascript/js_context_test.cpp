/*
 * Runs scripts in a JavaScript engine and checks what crosses the border in both directions:
 * arguments and results as JSON, exceptions as errors with a code and message, console lines
 * through a callback. Tests usually evaluate a script that defines globals, then call these by
 * name, so state left by one call is there for the next. The last tests load the bundled
 * typesetting and highlighting scripts and drive them through the same calls.
 */
#include "platform/javascript/js_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace zorb::javascript {
namespace {

std::string readBundle(const std::string& name) {
  // The folder is a macro fixed when the tests are built. A file that cannot be opened reads as
  // empty text.
  std::ifstream in(std::string(ZORB_JS_BUNDLE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(JsContextTest, CallsDottedFunctionsWithJsonArguments) {
  auto context = JsContext::create();
  // The self field tells whether a dotted call passes the object before the dot as this, as
  // lib.add(2, 3) would in a script.
  ASSERT_TRUE(context->evaluate("var lib = { add(a, b) { return {sum: a + b, self: this === lib}; } };"));
  // The braces build a JSON array, and its elements become the separate arguments.
  auto result = context->call("lib.add", {2, 3});
  ASSERT_TRUE(result) << result.error().describe();
  EXPECT_EQ(*result, (nlohmann::json{{"sum", 5}, {"self", true}}));

  // The é takes two bytes in UTF-8, and the emoji needs a surrogate pair in JavaScript, so both
  // conversions are tested in each direction.
  auto text = context->call("String", {"x\u00e9\U0001F600"});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "x\u00e9\U0001F600");
  EXPECT_TRUE(context->call("Math.random")->is_number());
}

// The arguments made first stay alive while the later ones are made: a
// large object among them collects garbage as it is built, and the text
// before it must still be there for the function.
TEST(JsContextTest, EarlyArgumentsSurviveACollectionWhileLaterOnesAreMade) {
  JsContext::useInterpreterOnly();  // as the app runs its engines, collecting sooner
  auto context = JsContext::create();
  // Returns type and text of the early arguments, so a value that was lost or overwritten shows up
  // as a difference.
  ASSERT_TRUE(context->evaluate("function echo(a, b, c) { return [typeof a, String(a), typeof b, String(b)]; }"));
  nlohmann::json large = nlohmann::json::array();
  for (int i = 0; i < 20000; ++i) large.push_back({{"n", i}, {"name", "item " + std::to_string(i)}});
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // The text changes with each round, so a leftover from the round before cannot pass for the
    // right one.
    const std::string first = "the first argument, made before the collection " + std::to_string(round);
    const std::string last = "the last one " + std::to_string(round);
    auto result = context->call("echo", {first, last, large});
    ASSERT_TRUE(result) << result.error().describe();
    EXPECT_EQ(*result, (nlohmann::json{"string", first, "string", last}));
  }
}

// Results read straight from the engine must equal what JSON.stringify
// gives for the same value.
TEST(JsContextTest, ResultsCrossAsJsonWouldCarryThem) {
  auto context = JsContext::create();
  // Collects the values JSON treats specially: NaN becomes null, while undefined and functions
  // vanish from objects but turn into null in lists, where positions must hold.
  ASSERT_TRUE(context->evaluate(
      "function sample() {"
      "  return {text: 'a\\\"\\n\\u00e9', n: -3, big: 2 ** 60, half: 0.5, nan: NaN, none: null, gone: undefined,"
      "          fn: function() {}, list: [1, undefined, function() {}, [true, {x: 'y'}]],"
      "          nested: {deep: {deeper: [{}]}}};"
      "}"
      "function viaJson() { return JSON.parse(JSON.stringify(sample())); }"));
  auto direct = context->call("sample");
  // The engine's own JSON round trip serves as the reference, so the expected value is not worked
  // out by hand.
  auto reference = context->call("viaJson");
  ASSERT_TRUE(direct && reference);
  EXPECT_EQ(*direct, *reference);
  // Values with their own JSON form keep it.
  ASSERT_TRUE(context->evaluate("function dated() { return {when: new Date(0)}; }"));
  // A Date supplies its own toJSON, so it must arrive as text and not as an object without fields.
  EXPECT_EQ((*context->call("dated"))["when"], "1970-01-01T00:00:00.000Z");
  EXPECT_FALSE(direct->contains("gone"));
  EXPECT_EQ((*direct)["list"], nlohmann::json::parse("[1, null, null, [true, {\"x\": \"y\"}]]"));

  // Arguments of every kind reach the script as their JSON values.
  ASSERT_TRUE(context->evaluate("function echo() { return JSON.stringify(Array.from(arguments)); }"));
  nlohmann::json arguments = {"t\u00e9xt", 4, -2.5, true, nullptr, {{"k", {1, 2}}}};
  auto echoed = context->call("echo", arguments);
  ASSERT_TRUE(echoed);
  // The script returns its arguments as JSON text inside a string, so that string is parsed before
  // comparing.
  EXPECT_EQ(nlohmann::json::parse(echoed->get<std::string>()), arguments);
}

TEST(JsContextTest, ReportsExceptionsAndStaysUsable) {
  auto context = JsContext::create();
  auto failed = context->evaluate("var a = 1;\nthrow new Error('boom');", "bad.js");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().domain(), kJavaScriptDomain);
  EXPECT_EQ(failed.error().code(), kScriptException);
  EXPECT_NE(failed.error().message().find("boom"), std::string::npos);
  EXPECT_NE(failed.error().message().find("line 2"), std::string::npos);

  auto syntax = context->evaluate("function (");
  ASSERT_FALSE(syntax);
  EXPECT_EQ(syntax.error().code(), kScriptException);

  // A missing object on the way to the name counts as "not a function", not as an exception from
  // the script.
  EXPECT_EQ(context->call("nothing.here").error().code(), kNotAFunction);
  // The failed script had set a to 1 before it threw, so the name exists but cannot be called.
  EXPECT_EQ(context->call("a").error().code(), kNotAFunction);
  // Reading an undeclared a would throw, so success shows that the failed script's earlier work
  // was kept.
  ASSERT_TRUE(context->evaluate("var b = a + 1;"));
  EXPECT_EQ(*context->call("Number", {"7"}), 7);
}

TEST(JsContextTest, RoutesConsoleAndRunsQueuedTimers) {
  // Declared before the context because the console callback refers to it and must not outlive it.
  std::vector<std::pair<ConsoleLevel, std::string>> lines;
  auto context = JsContext::create([&](ConsoleLevel level, const std::string& line) { lines.emplace_back(level, line); });
  ASSERT_TRUE(context->evaluate(
      "var order = [];"
      "setTimeout(function(){ order.push('timer'); setTimeout(function(){ order.push('nested'); }, 5); }, 10);"
      "order.push('sync');"
      "console.log('hello', 42); console.warn('careful'); console.error({});"));
  // Timers queued by a script run, in order, once the evaluation returns.
  EXPECT_EQ(*context->call("order.join", {","}), "sync,timer,nested");
  ASSERT_EQ(lines.size(), 3u);
  // Several console arguments become one line, joined by spaces.
  EXPECT_EQ(lines[0], (std::pair{ConsoleLevel::Info, std::string("hello 42")}));
  EXPECT_EQ(lines[1].first, ConsoleLevel::Warning);
  // Objects are turned into text as String() would do it, not as JSON.
  EXPECT_EQ(lines[2], (std::pair{ConsoleLevel::Error, std::string("[object Object]")}));
}

TEST(JsContextTest, TimeLimitStopsRunawayScripts) {
  auto context = JsContext::create();
  ASSERT_TRUE(context->evaluate("function spin() { for (;;) {} }"));
  // Set only after spin is defined, so that just the call runs against the limit.
  context->setTimeLimit(std::chrono::milliseconds(100));
  auto result = context->call("spin");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), kTimedOut);
  // The context goes on working after the stop.
  EXPECT_EQ(*context->call("Number", {"3"}), 3);
  // An empty value lifts the limit again.
  context->setTimeLimit(std::nullopt);
  EXPECT_TRUE(context->evaluate("var done = true;"));
}

// A kept script's text is read by the engine where the context keeps it:
// functions compiled on their first call, after the evaluation, find it
// once the caller's string is gone; errors and the time limit are
// as evaluate's; text that is not ASCII runs too.
TEST(JsContextTest, KeptScriptsRunFromTheirOwnText) {
  auto context = JsContext::create();
  {
    // The inner block ends the caller's string before any function is called, so the engine cannot
    // be reading from it later.
    std::string script = "var lib = {};\n";
    for (int i = 0; i < 200; ++i) {
      script += "lib.f" + std::to_string(i) + " = function(x) { return 'f" + std::to_string(i) + ":' + (x * " +
                std::to_string(i) + "); };\n";
    }
    ASSERT_TRUE(context->evaluateKept(std::move(script), "lib.js"));
  }
  // Function f7 multiplies by its own number: 6 × 7 = 42. Likewise f199 gives 2 × 199 = 398.
  EXPECT_EQ(*context->call("lib.f7", {6}), "f7:42");
  EXPECT_EQ(*context->call("lib.f199", {2}), "f199:398");
  // A function's toString gives back its source, so the exact text must still be available long
  // after the evaluation.
  EXPECT_EQ(*context->call("lib.f3.toString"), "function(x) { return 'f3:' + (x * 3); }");

  auto thrown = context->evaluateKept("var a = 1;\nthrow new Error('boom');", "bad.js");
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code(), kScriptException);
  EXPECT_NE(thrown.error().message().find("boom"), std::string::npos);
  EXPECT_NE(thrown.error().message().find("line 2"), std::string::npos);
  auto syntax = context->evaluateKept("var ok = 1;\nfunction (", "broken.js");
  ASSERT_FALSE(syntax);
  EXPECT_EQ(syntax.error().code(), kScriptException);
  EXPECT_NE(syntax.error().message().find("line 2"), std::string::npos) << syntax.error().message();
  EXPECT_EQ(context->call("ok").error().code(), kNotAFunction) << "a script that does not parse runs nothing";

  ASSERT_TRUE(context->evaluateKept("function shout() { return 'caf\u00e9 \U0001F600'.toUpperCase(); }"));
  // Upper-casing changes é to É, which works only if the source was read as characters and not as
  // single bytes; the emoji has no case and stays.
  EXPECT_EQ(*context->call("shout"), "CAF\u00c9 \U0001F600");

  ASSERT_TRUE(context->evaluateKept("function spin() { for (;;) {} }"));
  context->setTimeLimit(std::chrono::milliseconds(100));
  // The endless loop is entered from the kept script itself, so the limit must cover its
  // evaluation and not just calls.
  auto stopped = context->evaluateKept("spin();");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code(), kTimedOut);
}

TEST(JsBundlesTest, TypesetterProducesStandaloneSvg) {
  auto context = JsContext::create();
  ASSERT_TRUE(context->evaluate(readBundle("mathjax.js"), "mathjax.js"));
  // Has to run before typeset. The two objects are separate arguments; amscd is what makes the CD
  // diagram below available.
  ASSERT_TRUE(context->call("zorbMath.start", {{{"packages", {"ams", "amscd"}}}, {{"fontCache", "local"}}}));
  nlohmann::json options = {{"display", true}, {"em", 60}, {"ex", 80}, {"containerWidth", 6400},
                            {"lineWidth", 100000}, {"scale", 2}};
  auto svg = context->call("zorbMath.typeset", {"\\frac{a}{b}", options});
  ASSERT_TRUE(svg) << svg.error().describe();
  std::string markup = svg->get<std::string>();
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // markup begins with "<svg".
  EXPECT_EQ(markup.rfind("<svg", 0), 0u);
  EXPECT_NE(markup.find("vertical-align:"), std::string::npos);
  // With the local font cache the glyph outlines are defined inside each picture, so the SVG needs
  // nothing from a surrounding page.
  EXPECT_NE(markup.find("<defs><path id="), std::string::npos);
  auto diagram = context->call("zorbMath.typeset", {"\\begin{CD} A @>>> B \\end{CD}", options});
  ASSERT_TRUE(diagram) << diagram.error().describe();
  // A TeX error is reported inside the markup, not thrown.
  auto broken = context->call("zorbMath.typeset", {"\\frac{a}{", options});
  ASSERT_TRUE(broken);
  // The brace left open makes the TeX invalid, yet the call succeeds, so a caller that wants to
  // detect bad input must look for this marker.
  EXPECT_NE(broken->get<std::string>().find("merror"), std::string::npos);
}

TEST(JsBundlesTest, HighlighterKnowsLanguages) {
  auto context = JsContext::create();
  ASSERT_TRUE(context->evaluate(readBundle("highlight.js"), "highlight.js"));
  auto languages = context->call("zorbHighlight.languages");
  ASSERT_TRUE(languages);
  EXPECT_GT(languages->size(), 100u);
  auto html = context->call("zorbHighlight.highlight", {"int main() { return 0; }", "cpp"});
  ASSERT_TRUE(html);
  // The result is an object whose html field holds the markup; this class shows that words were
  // recognised and not merely escaped.
  EXPECT_NE((*html)["html"].get<std::string>().find("hljs-keyword"), std::string::npos);
  auto unknown = context->call("zorbHighlight.highlight", {"x", "no-such-language"});
  ASSERT_FALSE(unknown);
  // The bundle throws for a language it does not know, and that reaches the caller as an ordinary
  // script exception.
  EXPECT_EQ(unknown.error().code(), kScriptException);
}

}  // namespace
}  // namespace zorb::javascript
