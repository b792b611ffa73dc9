/*
 * Checks the given parts, then wraps them in the callbacks artifact views use to run code, load
 * pictures, draw code and markdown, and open sources. The backend, image loader and conversation
 * store come as functions that are asked again at each call, so a sign-out or a new store takes
 * effect without rebuilding the services. The highlighter and markdown views are instead reached
 * through the shared markdown services, which the callbacks keep alive.
 */
#include "app/root/app_artifact_services.h"

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/hub/sheet_items.h"
#include "app/markdown/code_block_view.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/ui/authenticated_asset_requests.h"
#include "platform/image/image_loader.h"

namespace zorb::root {

using conversation::artifacts::ArtifactViewServices;

namespace {

// Parameters are taken by value so the coroutine frame owns them: `backend` then stays alive
// across the await even if the session lets go of it meanwhile. With no backend, the task
// completes with a "Not signed in" error as its outcome.
runtime::Task<backend::CallOutcome<models::CodeRunResult>> runCodeWith(
    std::shared_ptr<backend::ZorbBackendProtocol> backend, models::CodeRunRequest request) {
  if (!backend) {
    co_return backend::CallOutcome<models::CodeRunResult>(backend::BackendError(std::string("Not signed in")));
  }
  co_return co_await backend->assistant().runCode(std::move(request));
}

}  // namespace

Result<std::shared_ptr<const ArtifactViewServices>> makeAppArtifactServices(AppArtifactParts parts) {
  std::string missing;
  // Gathers the gaps rather than stopping at the first, so one error names them all: with no loop
  // and no image loader, `missing` ends as "its main loop, its image loader".
  auto need = [&](bool set, const char* what) {
    if (!set) missing += (missing.empty() ? "" : ", ") + std::string(what);
  };
  need(parts.loop != nullptr, "its main loop");
  need(bool(parts.backend), "its backend");
  need(!parts.temporaryFolder.empty(), "its temporary folder");
  need(bool(parts.images), "its image loader");
  need(bool(parts.gate), "its feature gates");
  // The pointer is tested before its member, so null markdown services are reported as two gaps,
  // highlighter and views, and not dereferenced.
  need(parts.markdown && parts.markdown->highlighter, "its code highlighter");
  need(parts.markdown && parts.markdown->views, "its declarative markdown views");
  need(bool(parts.conversations), "its conversation store");
  if (!missing.empty()) return Error("app", "the artifact services were made without " + missing);

  auto services = std::make_shared<ArtifactViewServices>();
  services->loop = parts.loop;
  services->artifactContentOrigin = std::move(parts.artifactContentOrigin);
  services->faviconOrigin = std::move(parts.faviconOrigin);
  services->gate = std::move(parts.gate);
  services->latex.temporaryDirectory = std::move(parts.temporaryFolder);
  services->latex.runCode = [backend = parts.backend](models::CodeRunRequest request) {
    return runCodeWith(backend(), std::move(request));
  };
  // No `assets` function is passed, so no credential headers are added to the pictures loaded for
  // artifacts.
  services->loadImage = appImageLoader(parts.images);
  // The sheet shows the code itself, highlighted, without a block's frame:
  // its own bar has the copy action.
  services->codeView = [markdown = parts.markdown, loop = parts.loop](std::optional<std::string> language,
                                                                     std::string code) {
    // The captured `markdown` keeps the highlighter alive, but `loop` is a plain pointer: the loop
    // has to outlive these services.
    return markdown::RawCodeBlockViewWrapper({.loop = *loop, .highlighter = markdown->highlighter},
                                             std::move(language), std::move(code), markdown::CodeHighlighterTheme{});
  };
  services->markdownView = [markdown = parts.markdown](std::string text) {
    return markdown::MarkdownViewWrapper(*markdown->views, std::move(text));
  };
  // The sheet the reply's own sources open, through the store's channel.
  services->openSources = [conversations = parts.conversations](conversation::artifacts::SourcesRequest request) {
    // The store is looked up when the sources are opened; with none at that moment the request is
    // dropped.
    chat::ConversationsManager* store = conversations();
    if (!store) return;
    store->channels().askToOpenSources({.id = std::move(request.id),
                                        .webResults = std::move(request.webResults),
                                        .posts = std::move(request.posts),
                                        .selectedSegment = request.selectedSegment,
                                        .isCollapsible = request.isCollapsible});
  };
  return std::shared_ptr<const ArtifactViewServices>(std::move(services));
}

std::function<void(const std::string& url, std::function<void(std::optional<ui::Image>)> done)> appImageLoader(
    std::function<image::ImageLoader*()> images, std::function<const appui::AuthenticatedAssetRequests*()> assets) {
  return [images = std::move(images), assets = std::move(assets)](const std::string& url,
                                                                  std::function<void(std::optional<ui::Image>)> done) {
    // Without a loader this returns before `done` is called, so a caller gets no answer at all,
    // not even an empty one.
    image::ImageLoader* loader = images ? images() : nullptr;
    if (!loader) return;
    image::ImageRequest request{.url = url};
    const appui::AuthenticatedAssetRequests* requests = assets ? assets() : nullptr;
    // The plain address is used both when there is no `requests` object and when it returns
    // nothing for this URL.
    if (auto authenticated = requests ? requests->makeAuthenticatedImageRequest(url) : std::nullopt) {
      request.headers.assign(authenticated->headers.begin(), authenticated->headers.end());
    }
    // The load lives until its answer: dropping the handle would cancel it.
    auto held = std::make_shared<runtime::Cancellable>();
    *held = loader->load(request, [held, done = std::move(done)](Result<ui::Image> image) mutable {
      // A failed load reaches `done` as an empty optional; the error's details go no further.
      done(image.ok() ? std::optional<ui::Image>(image.value()) : std::nullopt);
      *held = runtime::Cancellable();
    });
  };
}

}  // namespace zorb::root
