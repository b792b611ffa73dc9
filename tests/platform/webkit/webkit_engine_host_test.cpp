#include "platform/webkit/webkit_engine_host.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "platform/runtime/main_loop.h"
#include "platform/ui/views/web_view.h"
#include "tools/devbackend/dev_web_server.h"
#include "tests/platform/runtime/run_until.h"

namespace zorb::webkit {
namespace {

using namespace std::chrono_literals;

struct RecordingDelegate : ui::WebNavigationDelegate {
  std::vector<std::string> finished;
  std::vector<Error> failures;
  std::vector<std::string> asked;
  std::string refusePrefix = "\x01";
  void didFinishNavigation(ui::WebView& webView) override { finished.push_back(webView.url().value_or("")); }
  void didFailNavigation(ui::WebView&, const Error& error) override { failures.push_back(error); }
  bool shouldAllowNavigation(ui::WebView&, const std::string& url) override {
    asked.push_back(url);
    return !url.starts_with(refusePrefix);
  }
};

struct RecordingHandler : ui::WebScriptMessageHandler {
  std::vector<std::pair<std::string, std::string>> messages;
  void didReceiveScriptMessage(ui::WebView&, const std::string& name, const std::string& bodyJSON) override {
    messages.emplace_back(name, bodyJSON);
  }
};

class WebKitEngineHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = WebKitEngineHost::shared();
    ASSERT_TRUE(host) << host.error().describe();
    ui::WebView::setEngineFactory((*host)->engineFactory(loop));
  }
  void TearDown() override { ui::WebView::setEngineFactory(nullptr); }

  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    return runtime::testing::runUntil(loop, done, timeout);
  }

  runtime::MainLoop loop;
};

TEST_F(WebKitEngineHostTest, RunsScriptsWithTheirValuesAndErrorsAndHearsThePageThroughNamedHandlers) {
  ui::WebView web;
  ASSERT_TRUE(web.hasEngine());
  RecordingDelegate delegate;
  web.navigationDelegate = &delegate;
  auto handler = std::make_shared<RecordingHandler>();
  web.addScriptMessageHandler(handler, "pageHandler");
  web.loadHTMLString(
      "<html><head><title>Page</title></head><body><script>"
      "window.webkit.messageHandlers.pageHandler.postMessage({type: 'on_load', n: 2});"
      "</script></body></html>",
      "https://pages.zorb.example/");
  ASSERT_TRUE(runUntil([&] { return !delegate.finished.empty() && !handler->messages.empty(); }));
  EXPECT_EQ(delegate.finished.front(), "https://pages.zorb.example/");
  EXPECT_EQ(handler->messages.front().first, "pageHandler");
  EXPECT_EQ(nlohmann::json::parse(handler->messages.front().second), nlohmann::json::parse(R"({"type":"on_load","n":2})"));

  std::vector<Result<std::optional<ui::WebView::ScriptValue>>> results;
  for (const char* script : {"document.title + '!'", "6 * 7", "1 < 2", "({a: 1})", "noSuchName.x"}) {
    web.evaluateJavaScript(script, ui::WebView::ScriptResultCompletion(
                                       [&](Result<std::optional<ui::WebView::ScriptValue>> r) { results.push_back(r); }));
  }
  std::optional<std::optional<ui::WebView::ScriptValue>> plain;
  web.evaluateJavaScript("noSuchName.y", [&](std::optional<ui::WebView::ScriptValue> v) { plain = v; });
  ASSERT_TRUE(runUntil([&] { return results.size() == 5 && plain.has_value(); }));
  EXPECT_EQ(results[0].value(), ui::WebView::ScriptValue(std::string("Page!")));
  EXPECT_EQ(results[1].value(), ui::WebView::ScriptValue(42.0));
  EXPECT_EQ(results[2].value(), ui::WebView::ScriptValue(true));
  EXPECT_EQ(results[3].value(), std::nullopt);
  ASSERT_FALSE(results[4]);
  EXPECT_NE(results[4].error().message().find("ReferenceError"), std::string::npos) << results[4].error().describe();
  EXPECT_EQ(*plain, std::nullopt);

  // The handler is held weakly: once it is gone, messages fall on nothing.
  handler.reset();
  bool posted = false;
  web.evaluateJavaScript("window.webkit.messageHandlers.pageHandler.postMessage('late'); true",
                         [&](std::optional<ui::WebView::ScriptValue>) { posted = true; });
  ASSERT_TRUE(runUntil([&] { return posted; }));
}

TEST_F(WebKitEngineHostTest, TheDelegateDecidesWhereThePageGoesAndHearsFailures) {
  devbackend::DevWebServer server;
  server.route("/first", [](const auto&) {
    return devbackend::DevWebServer::Response{200, "text/html", "<a id=out href='/blocked'>out</a>"};
  });
  server.route("/second", [](const auto&) {
    return devbackend::DevWebServer::Response{200, "text/html", "<p>second</p>"};
  });
  server.route("/slow", [](const auto&) {
    std::this_thread::sleep_for(1500ms);
    return devbackend::DevWebServer::Response{200, "text/html", "<p>late</p>"};
  });
  ASSERT_TRUE(server.start());

  ui::WebView web;
  RecordingDelegate delegate;
  delegate.refusePrefix = server.baseURL() + "/blocked";
  web.navigationDelegate = &delegate;
  web.load({server.baseURL() + "/first"});
  ASSERT_TRUE(runUntil([&] { return delegate.finished.size() == 1; }));
  EXPECT_EQ(delegate.finished[0], server.baseURL() + "/first");

  // A followed link the delegate refuses: no navigation, no failure.
  bool clicked = false;
  web.evaluateJavaScript("document.getElementById('out').click(); true",
                         [&](std::optional<ui::WebView::ScriptValue>) { clicked = true; });
  ASSERT_TRUE(runUntil([&] { return clicked && delegate.asked.size() >= 2; }));
  web.load({server.baseURL() + "/second"});
  ASSERT_TRUE(runUntil([&] { return delegate.finished.size() == 2; }));
  EXPECT_EQ(delegate.finished[1], server.baseURL() + "/second");
  EXPECT_EQ(web.url(), server.baseURL() + "/second");
  EXPECT_TRUE(delegate.failures.empty());
  for (const auto& request : server.requests()) EXPECT_NE(request.path, "/blocked");

  // A page that answers too late, then an address nobody serves.
  web.load({server.baseURL() + "/slow", 0.3});
  ASSERT_TRUE(runUntil([&] { return delegate.failures.size() == 1; }));
  EXPECT_EQ(delegate.failures[0].code(), ETIMEDOUT) << delegate.failures[0].describe();
  std::string closed;
  {
    devbackend::DevWebServer gone;
    ASSERT_TRUE(gone.start());
    closed = gone.baseURL() + "/nothing";
  }
  web.load({closed});
  ASSERT_TRUE(runUntil([&] { return delegate.failures.size() == 2; }));
  EXPECT_NE(delegate.failures[1].message().find(closed), std::string::npos) << delegate.failures[1].describe();
  EXPECT_EQ(delegate.finished.size(), 2u);
}

TEST_F(WebKitEngineHostTest, SnapshotsTheVisiblePageAtTheViewsSize) {
  ui::WebView web;
  RecordingDelegate delegate;
  web.navigationDelegate = &delegate;
  web.setSize({200, 120});
  web.loadHTMLString(
      "<html><body style='margin:0'><div style='width:100px;height:120px;background:rgb(255,0,0)'></div>"
      "<div style='position:absolute;left:100px;top:0;width:100px;height:120px;background:rgb(0,0,255)'></div>"
      "</body></html>");
  ASSERT_TRUE(runUntil([&] { return !delegate.finished.empty(); }));
  std::optional<Result<ui::Image>> snapshot;
  web.takeSnapshot([&](Result<ui::Image> image) { snapshot = std::move(image); });
  ASSERT_TRUE(runUntil([&] { return snapshot.has_value(); }));
  ASSERT_TRUE(*snapshot) << snapshot->error().describe();
  const ui::PixelBuffer* pixels = (*snapshot)->pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->width, 200);
  EXPECT_EQ(pixels->height, 120);
  EXPECT_EQ(pixels->at(20, 60), (ui::PixelBuffer::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(pixels->at(180, 60), (ui::PixelBuffer::Pixel{0, 0, 255, 255}));
}

TEST_F(WebKitEngineHostTest, AWebViewGoneBeforeItsPageAnswersHearsNothing) {
  bool answered = false;
  {
    ui::WebView web;
    web.loadHTMLString("<p>x</p>");
    web.evaluateJavaScript("1", [&](std::optional<ui::WebView::ScriptValue>) { answered = true; });
  }
  ui::WebView other;
  RecordingDelegate delegate;
  other.navigationDelegate = &delegate;
  other.loadHTMLString("<p>y</p>");
  ASSERT_TRUE(runUntil([&] { return !delegate.finished.empty(); }));
  runUntil([] { return false; }, 200ms);
  EXPECT_FALSE(answered);
}

TEST(WebViewRecording, WithoutAnEngineTheViewRecordsAndTheOwnerPlaysThePage) {
  ui::WebView web;
  EXPECT_FALSE(web.hasEngine());
  auto handler = std::make_shared<RecordingHandler>();
  web.addScriptMessageHandler(handler, "h");
  web.postScriptMessage("h", "{\"a\":1}");
  web.postScriptMessage("other", "{}");
  ASSERT_EQ(handler->messages.size(), 1u);
  std::optional<Result<ui::Image>> snapshot;
  web.takeSnapshot([&](Result<ui::Image> image) { snapshot = std::move(image); });
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_FALSE(*snapshot);
}

}  // namespace
}  // namespace zorb::webkit
