// The artifact services of the app program: the backend's code runner and
// a temporary folder for the LaTeX preview, the outside addresses of the
// chart page and the favicon service, the image loader and the feature
// gates. The program hands them to `setAppArtifactServices` at start-up, so
// sheets opened from the reply cells (which place no services of their own
// in their environment) reach the code runner.
//
// Built on the main loop; the services' calls run there too.
//
//   setAppArtifactServices(makeAppArtifactServices({.loop = &loop, .backend = backendOf, ...}));
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/conversation/artifacts/artifact_services.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::image {
class ImageLoader;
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
};

std::shared_ptr<const conversation::artifacts::ArtifactViewServices> makeAppArtifactServices(AppArtifactParts parts);

}  // namespace zorb::root
