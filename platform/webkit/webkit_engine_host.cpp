#include "platform/webkit/webkit_engine_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "platform/webkit/virtual_display.h"
#include "platform/webkit/webkit_page.h"

namespace zorb::webkit {
namespace {

constexpr ui::Size kInitialSize{390, 300};

// Each page in an offscreen window of its own, the size of its web view.
class OffscreenStage final : public WebKitPageStage {
 public:
  void attach(WebKitPage& page) override {
    page.holder = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(page.holder), static_cast<int>(kInitialSize.width),
                                static_cast<int>(kInitialSize.height));
    gtk_container_add(GTK_CONTAINER(page.holder), GTK_WIDGET(page.view));
    gtk_widget_show_all(page.holder);
  }
  void detach(WebKitPage&) override {}
  void resize(WebKitPage& page, int width, int height) override {
    // An offscreen window takes the larger of its default size and its
    // content's request, so both follow the view.
    gtk_widget_set_size_request(GTK_WIDGET(page.view), width, height);
    gtk_window_set_default_size(GTK_WINDOW(page.holder), width, height);
    gtk_window_resize(GTK_WINDOW(page.holder), width, height);
  }
};

}  // namespace

struct WebKitEngineHost::Impl {
  std::shared_ptr<PageThreads> threads = std::make_shared<PageThreads>();
  std::shared_ptr<OffscreenStage> stage = std::make_shared<OffscreenStage>();
  std::unique_ptr<VirtualDisplay> display;
};

Result<std::shared_ptr<WebKitEngineHost>> WebKitEngineHost::shared() {
  static std::mutex mutex;
  // Lives as long as the process: GTK starts once per process and its
  // thread serves every page until the end.
  static std::shared_ptr<WebKitEngineHost>* host = nullptr;
  std::lock_guard lock(mutex);
  if (host) return *host;

  std::promise<Result<std::shared_ptr<WebKitEngineHost>>> started;
  auto ready = started.get_future();
  std::thread([&started] {
    auto impl = std::make_shared<Impl>();
    const char* display = std::getenv("DISPLAY");
    std::string displayName = display ? display : "";
    if (displayName.empty()) {
      // Started from this thread, so the server lives as long as it does.
      auto virtualDisplay = VirtualDisplay::start();
      if (!virtualDisplay) {
        started.set_value(virtualDisplay.error());
        return;
      }
      impl->display = std::move(*virtualDisplay);
      displayName = impl->display->name();
      // WebKit's web processes find the display through the environment.
      setenv("DISPLAY", displayName.c_str(), 1);
    }
    setenv("NO_AT_BRIDGE", "1", 0);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
      started.set_value(webError("cannot open the X display " + displayName));
      return;
    }
    impl->threads->context = g_main_context_default();
    bool sandboxed = false;
    impl->threads->webContext = newPageWebContext(&sandboxed);
    started.set_value(std::make_shared<WebKitEngineHost>(impl, displayName, sandboxed));
    GMainLoop* loop = g_main_loop_new(impl->threads->context, FALSE);
    g_main_loop_run(loop);
  }).detach();

  auto result = ready.get();
  if (result) host = new std::shared_ptr<WebKitEngineHost>(*result);
  return result;
}

Result<void> WebKitEngineHost::trustCertificate(const std::string& certificatePem, const std::string& host) {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(certificatePem.c_str(), -1, &error);
  if (!certificate) {
    Error failure = webError(std::string("not a certificate: ") + (error ? error->message : "unreadable"));
    if (error) g_error_free(error);
    return failure;
  }
  impl_->threads->onGtkThread([threads = impl_->threads, certificate, host] {
    webkit_web_context_allow_tls_certificate_for_host(threads->webContext, certificate, host.c_str());
    g_object_unref(certificate);
  });
  return {};
}

ui::WebViewEngineFactory WebKitEngineHost::engineFactory(runtime::Executor& mainLoop) {
  return [impl = impl_, loop = &mainLoop](std::weak_ptr<ui::WebViewEngineClient> client) -> std::unique_ptr<ui::WebViewEngine> {
    return std::make_unique<WebKitPageEngine>(impl->threads, impl->stage, *loop, std::move(client));
  };
}

ui::WebViewEngineFactory WebKitEngineHost::lazyEngineFactory(runtime::Executor& mainLoop,
                                                            std::function<void(const Error&)> onUnavailable) {
  struct State {
    bool tried = false;
    ui::WebViewEngineFactory factory;
  };
  auto state = std::make_shared<State>();
  return [state, loop = &mainLoop, onUnavailable = std::move(onUnavailable)](
             std::weak_ptr<ui::WebViewEngineClient> client) -> std::unique_ptr<ui::WebViewEngine> {
    if (!state->tried) {
      state->tried = true;
      auto host = shared();
      if (host) {
        state->factory = (*host)->engineFactory(*loop);
      } else if (onUnavailable) {
        onUnavailable(host.error());
      }
    }
    return state->factory ? state->factory(std::move(client)) : nullptr;
  };
}

}  // namespace zorb::webkit
