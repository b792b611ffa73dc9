// WebKitPage and WebKitPageEngine: one WebKitGTK page behind a UI web view,
// and the engine that drives it. What every web engine of this build
// shares: loads with their time-outs, the navigation policy asked of the
// web view's delegate, named script-message handlers, scripts with their
// values and errors, and snapshots of the visible page. Where the page's
// GTK widget lives (an offscreen window, a desktop window) is the stage's
// business (`WebKitPageStage`).
//
// Threading: the page's WebKit objects live on the GTK thread, the thread
// that serves `PageThreads::context`; the engine lives on the main loop
// that made it, and every call to the client and every completion goes
// there (posted, never run inside the engine's own call), never after the
// engine is gone. The two threads may be one: a window's main loop that
// serves GLib's default context (GlibLoopPump) runs both.
//
//   auto threads = std::make_shared<PageThreads>(PageThreads{context, webContext});
//   auto engine = std::make_unique<WebKitPageEngine>(threads, stage, mainLoop, client);
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/ui/views/web_view_engine.h"

extern "C" {
typedef struct _GMainContext GMainContext;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _GtkWidget GtkWidget;
}

namespace zorb::webkit {

// A failure of the web engine (domain "web").
Error webError(std::string message, int code = 0);

// The GTK thread's context and the data store the pages share.
struct PageThreads {
  GMainContext* context = nullptr;
  WebKitWebContext* webContext = nullptr;
  // Queues `job` on the GTK thread (never runs it in the caller).
  void onGtkThread(std::function<void()> job) const;
};

// A web context for pages: ephemeral (nothing on disk), the web-process
// sandbox on wherever bubblewrap runs (`sandboxed` says which), caching as
// a document viewer. On the GTK thread.
WebKitWebContext* newPageWebContext(bool* sandboxed);

struct WebKitPage;

// Where pages' widgets live. Called on the GTK thread.
class WebKitPageStage {
 public:
  virtual ~WebKitPageStage() = default;
  // The page's view is made: the stage takes it somewhere it can draw.
  virtual void attach(WebKitPage& page) = 0;
  // The page goes: the stage lets go of its view (the page destroys it).
  virtual void detach(WebKitPage& page) = 0;
  // The web view's size, in points.
  virtual void resize(WebKitPage& page, int width, int height) = 0;
};

// One page: the WebKit objects live on the GTK thread; the link back to the
// web view (main loop and client) is cut by the engine when it goes.
struct WebKitPage : std::enable_shared_from_this<WebKitPage> {
  std::shared_ptr<const PageThreads> threads;
  std::shared_ptr<WebKitPageStage> stage;

  std::mutex mutex;
  runtime::Executor* mainLoop = nullptr;  // null once the engine is gone
  std::weak_ptr<ui::WebViewEngineClient> client;

  // Main loop only: the view showing the page (null when none or once the
  // engine is gone). Read on the GTK thread only where it is the same one.
  ui::View* hostView = nullptr;

  // GTK thread only.
  WebKitWebView* view = nullptr;  // held (one reference) until destroyed
  WebKitUserContentManager* content = nullptr;
  // The stage's own widget around the view (an offscreen window), if any.
  GtkWidget* holder = nullptr;
  std::set<std::string> handlers;
  unsigned timeoutSource = 0;
  bool timedOut = false;
  bool failed = false;

  // Runs `job` on the main loop with the client, unless the engine or the
  // client is gone by then.
  void toClient(std::function<void(ui::WebViewEngineClient&)> job);

  // Makes the view and hands it to the stage.
  void create();
  // Takes the view out of the stage and destroys it; a second call does
  // nothing.
  void destroy();
  void cancelTimeout();
};

class WebKitPageEngine : public ui::WebViewEngine {
 public:
  WebKitPageEngine(std::shared_ptr<const PageThreads> threads, std::shared_ptr<WebKitPageStage> stage,
                   runtime::Executor& mainLoop, std::weak_ptr<ui::WebViewEngineClient> client);
  ~WebKitPageEngine() override;

  void loadURL(const std::string& url, double timeoutSeconds) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  // A page whose view is gone (its stage closed) answers with an error.
  void evaluateJavaScript(const std::string& script,
                          std::function<void(Result<std::optional<ui::WebScriptValue>>)> completion) override;
  void addScriptMessageHandler(const std::string& name) override;
  void removeScriptMessageHandler(const std::string& name) override;
  void setSize(ui::Size size) override;
  void takeSnapshot(std::function<void(Result<ui::Image>)> completion) override;
  void setHostView(ui::View* view) override;

  const std::shared_ptr<WebKitPage>& page() const { return page_; }

 private:
  std::shared_ptr<WebKitPage> page_;
};

}  // namespace zorb::webkit
