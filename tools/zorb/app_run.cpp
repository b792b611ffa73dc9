#include "tools/zorb/app_run.h"

#include <cstdlib>
#include <fstream>

#include "platform/foundation/json_text.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::tools {

AppRun::~AppRun() {
  // The app first: its streams and sockets end before the servers do.
  app.reset();
}

void applyLook(const ScreenLook& look, root::ZorbAppOptions& options) {
  const bool tablet = look.size.width >= 600;
  options.screen = look.size;
  options.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  options.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
}

Result<std::unique_ptr<AppRun>> startAppRun(runtime::MainLoop& loop, const foundation::AppHome& home,
                                            foundation::UserDefaults& defaults, AppRunOptions options) {
  auto run = std::make_unique<AppRun>();
  root::ZorbAppOptions app;
  app.loop = &loop;
  app.home = &home;
  app.defaults = &defaults;
  app.textMeasurer = options.fonts;
  applyLook(options.look, app);
  if (options.backend) {
    app.backend = root::ZorbAppOptions::Origin{options.backend->base(), std::to_string(options.backend->port)};
  } else {
    devbackend::DevBackend::Options backendOptions;
    backendOptions.seedConversations = options.seedConversations;
    backendOptions.longConversationTurns = options.longConversationTurns;
    if (options.tokenInterval) backendOptions.tokenInterval = *options.tokenInterval;
    run->localBackend = std::make_unique<devbackend::DevBackend>(backendOptions);
    if (!run->localBackend->start()) return Error("zorb", "the development backend did not start");
    run->localFeed = run->localBackend->makeLumoraFeedPeer();
    run->localWeb = std::make_unique<devbackend::DevWebServer>();
    run->localFeed->serveOn(*run->localWeb);
    if (!run->localWeb->start()) return Error("zorb", "the development web server did not start");
    run->localBackend->serveReplyMedia(*run->localWeb);
    run->localBackend->serveFiles(*run->localWeb);
    app.backend = root::ZorbAppOptions::Origin{"http://127.0.0.1", std::to_string(run->localBackend->port())};
    app.imageFeedURL = run->localWeb->webSocketURL("/ws/lumora/listen");
    app.assetsServer = run->localWeb->baseURL();
  }
  if (const char* feed = std::getenv("ZORB_IMAGE_FEED_URL"); feed && *feed) app.imageFeedURL = feed;
  // The development flag values, with companions offered and the replies'
  // speech buttons shown, for a flag client the environment gives none.
  app.flagBootstrap = home.root() / "development-companion-flags.json";
  {
    auto values = devbackend::companionFlagValues();
    values["feature_gates"]["ios_avatars_enabled"] = true;
    values["feature_gates"]["ios_voice_text_to_speech_enabled"] = true;
    devbackend::addTypeaheadFlagValues(values);
    std::ofstream(app.flagBootstrap) << foundation::printedJson(values);
  }
  auto made = root::ZorbApp::create(std::move(app));
  if (!made) return made.error();
  run->app = std::move(*made);
  return run;
}

}  // namespace zorb::tools
