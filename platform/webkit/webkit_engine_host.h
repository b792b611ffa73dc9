// WebKitEngineHost: real web pages for the UI layer's web views, on
// WebKitGTK.
//
// One host serves the process: it runs GTK and WebKit on a thread of their
// own, each page in an offscreen window, on the X display named by
// $DISPLAY or, when none is set, on a virtual display it starts. Pages share
// one ephemeral data store (nothing is written to disk, and the app's
// cookies never reach it). WebKit's web-process sandbox is on wherever the
// machine can run it (bubblewrap works); `sandboxed()` says which.
//
// An engine made by `engineFactory(mainLoop)` calls its web view and every
// completion on `mainLoop`, which must outlive the web views it serves.
//
// Threading: `shared` and `engineFactory` from any thread; engines live on
// the main loop that made them.
//
//   auto host = WebKitEngineHost::shared();
//   if (host) ui::WebView::setEngineFactory((*host)->engineFactory(mainLoop));
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/ui/views/web_view_engine.h"

namespace zorb::webkit {

class WebKitEngineHost {
 public:
  // The process's host, started on first use; an error when no display can
  // be opened. A failed start is retried by the next call.
  static Result<std::shared_ptr<WebKitEngineHost>> shared();

  ui::WebViewEngineFactory engineFactory(runtime::Executor& mainLoop);
  // A factory that starts the shared host when the first web view is made,
  // so programs that show no page never start one. When the host cannot
  // start, `onUnavailable` hears why (once) and web views record instead.
  static ui::WebViewEngineFactory lazyEngineFactory(runtime::Executor& mainLoop,
                                                    std::function<void(const Error&)> onUnavailable);

  // Accepts `certificatePem` for pages of `host` (a name or address,
  // without port), as a development server's self-signed certificate;
  // pages of every other host still need a certificate the system trusts.
  // Takes effect for loads asked after this call. An error when the text is
  // not a certificate.
  Result<void> trustCertificate(const std::string& certificatePem, const std::string& host);

  // The X display pages are drawn on.
  const std::string& displayName() const { return displayName_; }
  bool sandboxed() const { return sandboxed_; }

  struct Impl;
  explicit WebKitEngineHost(std::shared_ptr<Impl> impl, std::string displayName, bool sandboxed)
      : impl_(std::move(impl)), displayName_(std::move(displayName)), sandboxed_(sandboxed) {}

 private:
  std::shared_ptr<Impl> impl_;
  std::string displayName_;
  bool sandboxed_;
};

}  // namespace zorb::webkit
