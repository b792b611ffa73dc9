#include "tools/zorb/app_run.h"

#include <cstdlib>
#include <fstream>

#include "platform/foundation/json_text.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/flag_values.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::tools {

AppRun::~AppRun() {
  // The app first: its streams and sockets end before the servers do.
  hands.reset();
  app.reset();
}

void AppRun::launch(const ui::SceneConnectionOptions& connection) {
  app->launch(connection);
  hands = std::make_unique<ui::WindowDriver>(app->window(), [this](double seconds) {
    if (manualTime) clock.advance(seconds);
  });
  hands->layout();
}

void AppRun::settle(double seconds) {
  if (manualTime) clock.advance(seconds);
  for (ui::Window* window : app->windows().windows()) window->layoutIfNeeded();
}

runtime::Task<bool> AppRun::waitUntil(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    if (auto slept = co_await runtime::sleep(std::chrono::milliseconds(20)); !slept) co_return false;
    settle(0.02);
  }
  co_return true;
}

namespace {

std::optional<devbackend::LumoraFeedPeer::Options::Transcript> transcribeForFeed(const std::vector<float>& samples) {
  auto heard = devbackend::transcribeSpeech(samples, 24000);
  if (!heard || heard->empty()) return devbackend::LumoraFeedPeer::Options::Transcript{"", false};
  return devbackend::LumoraFeedPeer::Options::Transcript{*heard, true};
}

}  // namespace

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
  run->manualTime = options.manualTime;
  run->fonts = options.fonts;
  app.audio = options.audio;
  if (options.manualTime) app.timeline = &run->clock;
  applyLook(options.look, app);
  // The development web server: the sign-in screen's announcement
  // pictures, and with the development backend its image feed and media.
  run->localWeb = std::make_unique<devbackend::DevWebServer>();
  devbackend::serveAnnouncementPictures(*run->localWeb);
  if (options.backend) {
    app.backend = root::ZorbAppOptions::Origin{options.backend->base(), std::to_string(options.backend->port)};
    if (!run->localWeb->start()) return Error("zorb", "the development web server did not start");
  } else {
    devbackend::DevBackend::Options backendOptions;
    backendOptions.seedConversations = options.seedConversations;
    backendOptions.longConversationTurns = options.longConversationTurns;
    if (options.tokenInterval) backendOptions.tokenInterval = *options.tokenInterval;
    run->localBackend = std::make_unique<devbackend::DevBackend>(backendOptions);
    if (!run->localBackend->start()) return Error("zorb", "the development backend did not start");
    devbackend::LumoraFeedPeer::Options feed;
    if (options.transcribingFeed) feed.transcribe = transcribeForFeed;
    run->localFeed = run->localBackend->makeLumoraFeedPeer(std::move(feed));
    run->localFeed->serveOn(*run->localWeb);
    if (!run->localWeb->start()) return Error("zorb", "the development web server did not start");
    run->localBackend->serveReplyMedia(*run->localWeb);
    run->localBackend->serveFiles(*run->localWeb);
    app.backend = root::ZorbAppOptions::Origin{"http://127.0.0.1", std::to_string(run->localBackend->port())};
    app.imageFeedURL = run->localWeb->webSocketURL("/ws/lumora/listen");
    app.assetsServer = run->localWeb->baseURL();
  }
  if (const char* feed = std::getenv("ZORB_IMAGE_FEED_URL"); feed && *feed) app.imageFeedURL = feed;
  // The development flag values (anonymous use, the sign-in screen's
  // banner and announcement, the age settings, companions, the toolbar's
  // presets and typeaheads, the replies' speech buttons), for a flag client
  // the environment gives none.
  app.flagClientKey = "development";
  app.flagBootstrap = home.root() / "development-flags.json";
  {
    auto values = devbackend::developmentFlagValues(run->localWeb->baseURL());
    devbackend::addCompanionFlagValues(values);
    devbackend::addToolbarFlagValues(values);
    values["feature_gates"]["ios_avatars_enabled"] = true;
    values["feature_gates"]["ios_voice_text_to_speech_enabled"] = true;
    // The development backend serves its own model list.
    values["feature_gates"]["ios_use_backend_models"] = true;
    // Anonymous users may pick a model in the composer too.
    values["feature_gates"]["ios_show_anon_model_selector_enabled"] = true;
    // The image tab's camera button opens its popover.
    values["feature_gates"]["ios_lumora_enable_camera_popover"] = true;
    if (!(std::ofstream(app.flagBootstrap) << foundation::printedJson(values))) {
      return Error("zorb", "the development flag values could not be written to " + app.flagBootstrap.string());
    }
  }
  auto made = root::ZorbApp::create(std::move(app));
  if (!made) return made.error();
  run->app = std::move(*made);
  return run;
}

}  // namespace zorb::tools
