#include "platform/webkit/webkit_page.h"

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>

namespace zorb::webkit {
namespace {

// Whether bubblewrap runs here, as WebKit's web-process sandbox needs it to.
bool sandboxRuns() {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execlp("bwrap", "bwrap", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-all",
           "--die-with-parent", "true", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Straight-alpha RGBA from a cairo image surface (premultiplied ARGB).
Result<ui::Image> imageFromSurface(cairo_surface_t* surface) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return webError("snapshot in an unexpected format");
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  ui::PixelBuffer pixels(width, height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = row[x];
      const unsigned a = argb >> 24;
      auto channel = [a](unsigned premultiplied) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (premultiplied * 255 + a / 2) / a));
      };
      pixels.set(x, y, {channel((argb >> 16) & 0xff), channel((argb >> 8) & 0xff), channel(argb & 0xff),
                        static_cast<std::uint8_t>(a)});
    }
  }
  return ui::Image::fromPixels(std::move(pixels));
}

std::optional<ui::WebScriptValue> scriptValueOf(JSCValue* value) {
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
  }
  if (jsc_value_is_number(value)) return jsc_value_to_double(value);
  if (jsc_value_is_boolean(value)) return static_cast<bool>(jsc_value_to_boolean(value));
  return std::nullopt;
}

WebKitPage* pageOf(gpointer data) { return static_cast<WebKitPage*>(data); }

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  WebKitPage* page = pageOf(data);
  if (event == WEBKIT_LOAD_STARTED) page->failed = false;
  if (event != WEBKIT_LOAD_FINISHED) return;
  page->cancelTimeout();
  if (page->failed) return;
  const char* uri = webkit_web_view_get_uri(view);
  page->toClient([url = std::string(uri ? uri : "")](ui::WebViewEngineClient& client) {
    client.engineDidFinishNavigation(url);
  });
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  WebKitPage* page = pageOf(data);
  page->failed = true;
  page->cancelTimeout();
  const std::string address = uri ? uri : "";
  // A navigation the delegate refused is not a failure.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return TRUE;
  }
  Error failure = page->timedOut ? webError("timed out loading " + address, ETIMEDOUT)
                                 : webError(std::string(error->message) + " (" + address + ")", error->code);
  page->timedOut = false;
  page->toClient([failure](ui::WebViewEngineClient& client) { client.engineDidFailNavigation(failure); });
  return TRUE;  // no error page: the delegate decides what to show
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Pages never open windows of their own.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitPage* page = pageOf(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  g_object_ref(decision);
  auto self = page->shared_from_this();
  auto answer = [self, decision](bool allow) {
    self->threads->onGtkThread([decision, allow] {
      if (allow) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      g_object_unref(decision);
    });
  };
  std::lock_guard lock(page->mutex);
  if (!page->mainLoop) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return TRUE;
  }
  page->mainLoop->post([client = page->client, url = std::string(uri ? uri : ""), answer] {
    if (auto alive = client.lock()) {
      alive->engineDecidePolicy(url, answer);
    } else {
      answer(false);
    }
  });
  return TRUE;
}

gboolean onTimeout(gpointer data) {
  WebKitPage* page = pageOf(data);
  page->timeoutSource = 0;
  page->timedOut = true;
  if (page->view) webkit_web_view_stop_loading(page->view);
  return G_SOURCE_REMOVE;
}

}  // namespace

Error webError(std::string message, int code) { return Error("web", std::move(message), code); }

void PageThreads::onGtkThread(std::function<void()> job) const {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, context);
  g_source_unref(source);
}

WebKitWebContext* newPageWebContext(bool* sandboxed) {
  WebKitWebContext* webContext = webkit_web_context_new_ephemeral();
  const bool sandbox = sandboxRuns();
  webkit_web_context_set_sandbox_enabled(webContext, sandbox);
  webkit_web_context_set_cache_model(webContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (sandboxed) *sandboxed = sandbox;
  return webContext;
}

void WebKitPage::toClient(std::function<void(ui::WebViewEngineClient&)> job) {
  std::lock_guard lock(mutex);
  if (!mainLoop) return;
  mainLoop->post([client = client, job = std::move(job)] {
    if (auto alive = client.lock()) job(*alive);
  });
}

void WebKitPage::cancelTimeout() {
  if (timeoutSource != 0) g_source_remove(timeoutSource);
  timeoutSource = 0;
}

void WebKitPage::create() {
  content = webkit_user_content_manager_new();
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", threads->webContext,
                                      "user-content-manager", content, nullptr));
  g_object_ref_sink(view);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Where the page paints nothing, the app's view shows through.
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  stage->attach(*this);
}

void WebKitPage::destroy() {
  cancelTimeout();
  if (!view) return;
  g_signal_handlers_disconnect_by_data(view, this);
  g_signal_handlers_disconnect_by_data(content, this);
  for (const auto& name : handlers) webkit_user_content_manager_unregister_script_message_handler(content, name.c_str());
  handlers.clear();
  webkit_web_view_stop_loading(view);
  stage->detach(*this);
  gtk_widget_destroy(holder ? holder : GTK_WIDGET(view));  // a holder takes the view with it
  g_object_unref(view);
  g_object_unref(content);
  view = nullptr;
  holder = nullptr;
  content = nullptr;
}

WebKitPageEngine::WebKitPageEngine(std::shared_ptr<const PageThreads> threads, std::shared_ptr<WebKitPageStage> stage,
                                   runtime::Executor& mainLoop, std::weak_ptr<ui::WebViewEngineClient> client)
    : page_(std::make_shared<WebKitPage>()) {
  page_->threads = std::move(threads);
  page_->stage = std::move(stage);
  page_->mainLoop = &mainLoop;
  page_->client = std::move(client);
  page_->threads->onGtkThread([page = page_] { page->create(); });
}

WebKitPageEngine::~WebKitPageEngine() {
  {
    std::lock_guard lock(page_->mutex);
    page_->mainLoop = nullptr;
  }
  page_->hostView = nullptr;
  page_->threads->onGtkThread([page = page_] { page->destroy(); });
}

void WebKitPageEngine::loadURL(const std::string& url, double timeoutSeconds) {
  page_->threads->onGtkThread([page = page_, url, timeoutSeconds] {
    if (!page->view) return;
    page->cancelTimeout();
    page->timedOut = false;
    if (timeoutSeconds > 0) {
      page->timeoutSource = g_timeout_add(static_cast<guint>(timeoutSeconds * 1000), &onTimeout, page.get());
    }
    webkit_web_view_load_uri(page->view, url.c_str());
  });
}

void WebKitPageEngine::loadHTML(const std::string& html, const std::string& baseURL) {
  page_->threads->onGtkThread([page = page_, html, baseURL] {
    if (!page->view) return;
    page->cancelTimeout();
    webkit_web_view_load_html(page->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
  });
}

void WebKitPageEngine::evaluateJavaScript(const std::string& script,
                                          std::function<void(Result<std::optional<ui::WebScriptValue>>)> completion) {
  struct Call {
    std::shared_ptr<WebKitPage> page;
    std::function<void(Result<std::optional<ui::WebScriptValue>>)> completion;
  };
  page_->threads->onGtkThread([page = page_, script, completion = std::move(completion)]() mutable {
    if (!page->view) {
      page->toClient([completion = std::move(completion)](ui::WebViewEngineClient&) {
        if (completion) completion(webError("the page is closed"));
      });
      return;
    }
    auto* call = new Call{page, std::move(completion)};
    webkit_web_view_evaluate_javascript(
        page->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* asyncResult, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
          Result<std::optional<ui::WebScriptValue>> result = std::optional<ui::WebScriptValue>();
          if (!value) {
            result = webError(error ? error->message : "script failed", error ? error->code : 0);
            if (error) g_error_free(error);
          } else {
            result = scriptValueOf(value);
            g_object_unref(value);
          }
          call->page->toClient([completion = std::move(call->completion), result](ui::WebViewEngineClient&) {
            if (completion) completion(result);
          });
        },
        call);
  });
}

void WebKitPageEngine::addScriptMessageHandler(const std::string& name) {
  page_->threads->onGtkThread([page = page_, name] {
    if (!page->view || page->handlers.contains(name)) return;
    if (!webkit_user_content_manager_register_script_message_handler(page->content, name.c_str())) return;
    page->handlers.insert(name);
    // Each handler's signal carries its name to the client.
    struct Handler {
      std::weak_ptr<WebKitPage> page;
      std::string name;
    };
    g_signal_connect_data(
        page->content, ("script-message-received::" + name).c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
          auto* handler = static_cast<Handler*>(data);
          auto page = handler->page.lock();
          if (!page) return;
          G_GNUC_BEGIN_IGNORE_DEPRECATIONS
          JSCValue* value = webkit_javascript_result_get_js_value(result);
          G_GNUC_END_IGNORE_DEPRECATIONS
          char* json = jsc_value_to_json(value, 0);
          std::string body = json ? json : "null";
          g_free(json);
          page->toClient([name = handler->name, body](ui::WebViewEngineClient& client) {
            client.engineDidReceiveScriptMessage(name, body);
          });
        }),
        new Handler{page, name}, [](gpointer data, GClosure*) { delete static_cast<Handler*>(data); },
        GConnectFlags(0));
  });
}

void WebKitPageEngine::removeScriptMessageHandler(const std::string& name) {
  page_->threads->onGtkThread([page = page_, name] {
    if (!page->view || page->handlers.erase(name) == 0) return;
    webkit_user_content_manager_unregister_script_message_handler(page->content, name.c_str());
    g_signal_handlers_disconnect_matched(page->content, G_SIGNAL_MATCH_DETAIL, 0, g_quark_from_string(name.c_str()),
                                         nullptr, nullptr, nullptr);
  });
}

void WebKitPageEngine::setSize(ui::Size size) {
  const int width = std::max(1, static_cast<int>(size.width + 0.5));
  const int height = std::max(1, static_cast<int>(size.height + 0.5));
  page_->threads->onGtkThread([page = page_, width, height] {
    if (page->view) page->stage->resize(*page, width, height);
  });
}

void WebKitPageEngine::setHostView(ui::View* view) { page_->hostView = view; }

void WebKitPageEngine::takeSnapshot(std::function<void(Result<ui::Image>)> completion) {
  struct Call {
    std::shared_ptr<WebKitPage> page;
    std::function<void(Result<ui::Image>)> completion;
  };
  page_->threads->onGtkThread([page = page_, completion = std::move(completion)]() mutable {
    if (!page->view) {
      page->toClient([completion = std::move(completion)](ui::WebViewEngineClient&) {
        completion(webError("the page is closed"));
      });
      return;
    }
    auto* call = new Call{page, std::move(completion)};
    webkit_web_view_get_snapshot(
        page->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr,
        [](GObject* source, GAsyncResult* asyncResult, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          GError* error = nullptr;
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
          Result<ui::Image> image = webError("no snapshot");
          if (!surface) {
            image = webError(error ? error->message : "snapshot failed", error ? error->code : 0);
            if (error) g_error_free(error);
          } else {
            image = imageFromSurface(surface);
            cairo_surface_destroy(surface);
          }
          call->page->toClient([completion = std::move(call->completion), image](ui::WebViewEngineClient&) {
            completion(image);
          });
        },
        call);
  });
}

}  // namespace zorb::webkit
