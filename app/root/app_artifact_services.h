// The artifact services of the app program: the backend's code runner and
// a temporary folder for the LaTeX preview, the outside addresses of the
// chart page and the favicon service, the image loader, the feature gates,
// the code and markdown views of the app's markdown renderer services, and
// the sources sheet of the conversation store. The program hands them to
// `setAppArtifactServices` at start-up, so sheets opened from the reply
// cells (which place no services of their own in their environment) reach
// the code runner.
//
// Every part but the addresses is required: without one an artifact's code
// would show unhighlighted, its markdown as plain text, a tool card's
// sources would never open, or a LaTeX document never compile. A missing
// one is an error here, naming it, before any sheet is drawn.
//
// Built on the main loop; the services' calls run there too.
//
//   auto services = makeAppArtifactServices({.loop = &loop, .backend = backendOf, ...});
//   if (!services) return services.error();
//   setAppArtifactServices(*services);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/conversation/artifacts/artifact_services.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::appui {
class AuthenticatedAssetRequests;
}
namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::chat {
class ConversationsManager;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::markdown {
struct MarkdownContentServices;
}

namespace zorb::root {

struct AppArtifactParts {
  runtime::MainLoop* loop = nullptr;
  // The session's backend of the moment; null while signed out.
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  std::filesystem::path temporaryFolder;
  // "https://host:port", no trailing slash.
  std::string artifactContentOrigin;
  std::string faviconOrigin;
  // The app's image loader once the pipeline is configured; null before.
  std::function<image::ImageLoader*()> images;
  markdown::FeatureGate gate;
  // The app's markdown renderer services: the artifacts' code is drawn with
  // their highlighter, their markdown with their declarative views.
  std::shared_ptr<const markdown::MarkdownContentServices> markdown;
  // The conversation store of the moment, whose sources sheet a tool card's
  // sources open; null while there is none.
  std::function<chat::ConversationsManager*()> conversations;
};

Result<std::shared_ptr<const conversation::artifacts::ArtifactViewServices>> makeAppArtifactServices(
    AppArtifactParts parts);

// Loads a picture by its address through the app's image loader of the
// moment (nothing happens before there is one); the answer comes once, on
// the main loop, with nothing when the load failed. With `assets`, the
// request carries the signed-in user's credential headers where they may
// go (a reply's generated pictures are the owner's alone); without a
// request from them (signed out) the address is loaded as it is.
std::function<void(const std::string& url, std::function<void(std::optional<ui::Image>)> done)> appImageLoader(
    std::function<image::ImageLoader*()> images,
    std::function<const appui::AuthenticatedAssetRequests*()> assets = {});

}  // namespace zorb::root
