/*
 * Checks the web view of a chart block without loading a page: when it asks for the chart page,
 * which script it posts the configuration with, and how it handles messages coming back. The tests
 * read the requests and scripts handed to the inner web view, and end navigations by calling
 * finishNavigation themselves. The posted script is then run in a real JavaScript context, so its
 * effect is compared and not its spelling.
 */
#include "app/markdown/content/markdown_web_view.h"

#include <gtest/gtest.h>

#include "platform/javascript/js_context.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

// Makes a block at indent 0. The finished flag separates a block that is still streaming from one
// that may load.
ViewComponent chart(const std::string& source, bool finished, std::string style = "chart") {
  return {component::WebView{std::move(style), source, finished}, 0};
}

TEST(MarkdownWebViewTest, LoadsTheChartPageOnlyOnceTheBlockIsFinished) {
  Recorded recorded;
  auto view = MarkdownWebView::make(recorded.viewModel(), chart("{", false));
  // A streaming block is 80 high and shows the spinner. Once finished it is 300 high, whether or
  // not its picture has come.
  EXPECT_EQ(view->sizeThatFits({300, 0}).height, 80);
  EXPECT_FALSE(view->spinner().isHidden());
  view->update(chart("{\"type\": \"bar\"", false), true);
  EXPECT_TRUE(view->webView().requests().empty()) << "nothing loads while the block streams";

  view->update(chart("{\"type\": \"bar\"}", true), true);
  EXPECT_EQ(view->sizeThatFits({300, 0}).height, 300);
  EXPECT_TRUE(view->spinner().isHidden());
  ASSERT_EQ(view->webView().requests().size(), 1u);
  EXPECT_EQ(view->webView().requests()[0].url, "https://artifacts.zorb.example/chartjs");
  // Updates keep coming while the rest of a reply streams, so an unchanged block must not load the
  // page again.
  view->update(chart("{\"type\": \"bar\"}", true), true);
  EXPECT_EQ(view->webView().requests().size(), 1u) << "the same block loads nothing again";

  // A finished block of another style gets the full height but requests no page.
  auto other = MarkdownWebView::make(recorded.viewModel(), chart("x", true, "mermaid"));
  EXPECT_TRUE(other->webView().requests().empty());
  EXPECT_EQ(other->sizeThatFits({300, 0}).height, 300);
}

// The posted object, evaluated as JavaScript, holds exactly the text of the
// configuration, however hostile, and nothing in it runs.
TEST(MarkdownWebViewTest, ThePostedConfigurationArrivesAsExactlyItsText) {
  // The text mixes what has a meaning inside JavaScript strings: quotes, backslashes, dollar
  // signs, backticks, and a line that would close a template literal and a call. If either
  // embedded assignment ran, it would set ran to 1 or 2.
  const std::string hostile =
      "{\"label\": \"say \\\"hi\\\"\", \"t\": `${globalThis.ran = 1}`, \"path\": \"C:\\\\x\", \"dollar\": \"$5 ${x}\"}\n"
      "`); globalThis.ran = 2; (`";
  for (bool dark : {false, true}) {
    ui::TestApp app;
    Recorded recorded;
    if (dark) {
      // The appearance is set before the view joins the window, so it is already in force when the
      // message is built.
      ui::TraitCollection traits = app.window().windowTraits();
      traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      app.window().setWindowTraits(traits);
    }
    auto view = MarkdownWebView::make(recorded.viewModel(), chart(hostile, true));
    app.window().addSubview(view);
    view->webView().finishNavigation();
    ASSERT_EQ(view->webView().scripts().size(), 1u);
    const std::string& script = view->webView().scripts()[0];
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // with its exact line breaks and spaces.
    ASSERT_EQ(script.rfind("window.postMessage({\n    \"type\": \"chartjs\",\n", 0), 0u) << script;

    auto js = javascript::JsContext::create();
    ASSERT_TRUE(js);
    // A small window object keeps the message and its target origin. The counter starts at 0, so
    // any other value later shows that part of the configuration was executed.
    ASSERT_TRUE(js->evaluate("globalThis.ran = 0; globalThis.window = { postMessage(m, o) { globalThis.got = m; "
                             "globalThis.origin = o; } };")
                    .ok());
    auto ran = js->evaluate(script);
    ASSERT_TRUE(ran.ok()) << ran.error().describe();
    // Gathers the results in a fixed order: text, theme, background, mobile flag, origin and
    // counter. The indexes below rely on it.
    ASSERT_TRUE(js->evaluate("globalThis.read = () => [got.chartJSConfig, got.isDarkTheme, got.backgroundColor, "
                             "got.isMobileClient, origin, ran];")
                    .ok());
    auto got = js->call("read");
    ASSERT_TRUE(got.ok()) << got.error().describe();
    EXPECT_EQ((*got)[0], hostile);
    EXPECT_EQ((*got)[1], dark);
    EXPECT_EQ((*got)[2], dark ? "#1C2526" : "#FFFFFF");
    EXPECT_EQ((*got)[3], true);
    EXPECT_EQ((*got)[4], "*");
    EXPECT_EQ((*got)[5], 0) << "nothing in the configuration ran";

    view->webView().finishNavigation();
    EXPECT_EQ(view->webView().scripts().size(), 2u) << "every finished navigation posts again";
  }
}

TEST(MarkdownWebViewTest, PageMessagesArePrintedAndChangeNothing) {
  // A known type prints its own line, but an image message without data prints nothing. A string
  // that is no known type is printed by name, while a type that is not a string, or a body that is
  // no JSON, is printed whole. Messages for another handler are ignored even if their body is
  // valid.
  const struct {
    std::string handler;
    std::string body;
    std::vector<std::string> printed;
  } cases[] = {
      {"chartHandler", R"({"type":"on_load"})", {"Chart iframe loaded"}},
      {"chartHandler", R"({"type":"chart_image","data":"iVBOR"})", {"Received chart image"}},
      {"chartHandler", R"({"type":"chart_image"})", {}},
      {"chartHandler", R"({"type":"on_fail"})", {"Chart load failed"}},
      {"chartHandler", R"({"type":"on_unload"})", {"Chart iframe being removed"}},
      {"chartHandler", R"({"type":"zoom"})", {"Unknown message type: zoom"}},
      {"chartHandler", R"({"type":3})", {"Unexpected message body: {\"type\":3}"}},
      {"chartHandler", "not json", {"Unexpected message body: not json"}},
      {"otherHandler", R"({"type":"on_load"})", {}},
  };
  for (const auto& c : cases) {
    Recorded recorded;
    auto view = MarkdownWebView::make(recorded.viewModel(), chart("{}", true));
    view->didReceiveScriptMessage(c.handler, c.body);
    EXPECT_EQ(recorded.prints, c.printed) << c.body;
    // The height comes from the finished block alone, so a failure or an unload does not collapse
    // it.
    EXPECT_EQ(view->sizeThatFits({300, 0}).height, 300);
  }
}

}  // namespace
}  // namespace zorb::markdown
