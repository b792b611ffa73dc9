#include "tools/zorb/app_job_parts.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/view_model.h"
#include "app/shell/zorb_environment.h"
#include "platform/foundation/url.h"
#include "app/root/image_engine.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// The origin ("scheme://host:port") of an http or websocket address, its
// websocket scheme read as the matching web one; none when unreadable.
std::optional<std::string> webOrigin(const std::string& address) {
  auto url = foundation::Url::parse(address);
  if (!url || !url->scheme() || !url->host()) return std::nullopt;
  std::string scheme = *url->scheme();
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  std::string origin = scheme + "://" + *url->host();
  if (url->port()) origin += ":" + std::to_string(*url->port());
  return origin;
}

}  // namespace

std::shared_ptr<root::AppImageEngine> makeAppImageEngine(runtime::MainLoop& loop, const foundation::AppHome& home,
                                                   foundation::UserDefaults& defaults,
                                                   std::shared_ptr<shell::ZorbEnvironment> environment,
                                                   std::shared_ptr<session::ZorbModel> model,
                                                   std::shared_ptr<shell::AppHooks> hooks, shell::ViewModel& viewModel) {
  const auto main = environment->values.value().main;
  std::vector<std::string> origins;
  for (const auto& address : {main.host + ":" + std::to_string(main.parsePortNumber()), main.assetsServer,
                              main.lumoraWebsocketURLNew}) {
    if (auto origin = webOrigin(address)) origins.push_back(*origin);
  }
  std::weak_ptr<session::ZorbModel> weakModel = model;
  return std::make_shared<root::AppImageEngine>(root::AppImageEngineParts{
      .loop = &loop,
      .home = home.root(),
      .settings = &defaults,
      .backend = [weakModel]() -> std::shared_ptr<backend::ZorbBackend> {
        auto m = weakModel.lock();
        return m ? m->backend() : nullptr;
      },
      .feedURL = [environment] { return environment->values.value().main.lumoraWebsocketURLNew; },
      .assetOrigins = origins,
      .uploadAssetsServer =
          [environment] {
            std::string base = environment->values.value().main.assetsServer;
            if (!base.empty() && base.back() != '/') base += '/';
            return base;
          },
      .isSignedIn =
          [weakModel] {
            auto m = weakModel.lock();
            auto credentials = m ? m->credentials.value() : std::nullopt;
            return credentials && credentials->isAuthed();
          },
      .log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); },
      .isGateOn = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); },
      .sceneIsActive = &viewModel.sceneIsActive,
      .sceneDidBecomeActive = &viewModel.sceneDidBecomeActive});
}

}  // namespace zorb::tools
