/*
 * Drives the coordinator through a web view whose script answers the test supplies and releases by
 * hand. Once navigation finishes, the coordinator sends its scripts; each usable length that comes
 * back goes to the size callback.
 */
#include "app/markdown/svg_view_bridge.h"

#include <gtest/gtest.h>

namespace zorb::markdown {
namespace {

using Value = std::optional<ui::WebView::ScriptValue>;

// A unit is removed without converting it, so "2em" gives 2 just as "7" gives 7. A leading blank,
// a semicolon or a decimal comma makes the text unusable, and so does an answer that is not a
// string, even the number 3.0.
TEST(SVGViewBridgeTest, ParsesComputedLengthsByStrippingUnits) {
  static const struct {
    Value value;
    std::optional<double> expected;
  } cases[] = {
      {std::string("120.5px"), 120.5}, {std::string("2em"), 2},     {std::string("12pt"), 12},
      {std::string("7"), 7},           {std::string("auto"), {}},    {std::string(""), {}},
      {std::string(" 5px"), {}},       {std::string("5px;"), {}},    {std::string("1,5px"), {}},
      {3.0, {}},                       {true, {}},                   {std::nullopt, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SVGViewBridge::Coordinator::parseLength(c.value), c.expected);
}

TEST(SVGViewBridgeTest, AFinishedPageReportsWidthAndHeightSeparately) {
  std::vector<ui::Size> sizes;
  auto coordinator = std::make_shared<SVGViewBridge::Coordinator>([&](ui::Size s) { sizes.push_back(s); });
  ui::WebView web;
  web.navigationDelegate = coordinator.get();
  web.scriptResponder = [](const std::string& script) -> Value {
    if (script == "style.width") return std::string("120.5px");
    if (script == "style.height") return std::string("2em");
    return std::nullopt;
  };
  web.loadHTMLString("<svg id=\"svg_content\"></svg>");
  web.finishNavigation();
  ASSERT_EQ(web.scripts().size(), 3u);
  EXPECT_EQ(web.scripts()[1], "style.width");
  EXPECT_TRUE(sizes.empty());  // answers come later

  coordinator.reset();  // the pending answers keep the coordinator alive
  web.answerPendingScripts();
  // Each answer is reported by itself with the other dimension at 0, so a receiver has to combine
  // the two calls.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].width, 120.5);
  EXPECT_EQ(sizes[0].height, 0);
  EXPECT_EQ(sizes[1].width, 0);
  EXPECT_EQ(sizes[1].height, 2);
}

TEST(SVGViewBridgeTest, UnusableAnswersOrNoCallbackChangeNothing) {
  int calls = 0;
  auto coordinator = std::make_shared<SVGViewBridge::Coordinator>([&](ui::Size) { ++calls; });
  ui::WebView web;
  web.navigationDelegate = coordinator.get();
  web.scriptResponder = [](const std::string&) -> Value { return std::string("auto"); };
  web.finishNavigation();
  web.answerPendingScripts();
  // "auto" holds no length, so the callback is not called, not even with zeros.
  EXPECT_EQ(calls, 0);

  auto silent = std::make_shared<SVGViewBridge::Coordinator>(nullptr);
  ui::WebView other;
  other.navigationDelegate = silent.get();
  other.scriptResponder = [](const std::string&) -> Value { return std::string("10px"); };
  other.finishNavigation();
  other.answerPendingScripts();
  // Without a callback the scripts are still sent, and their usable answers have no effect.
  EXPECT_EQ(other.scripts().size(), 3u);
}

}  // namespace
}  // namespace zorb::markdown
