#include "tools/zorb/app_job_parts.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/main_screen.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/app_environment.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_loader_pipeline.h"
#include "platform/appchannel/app_channel.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// How long the app may stay busy, and how long it must be quiet before the
// job reports what it opened.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
constexpr auto kLimit = std::chrono::seconds(30);

// Set by SIGINT and SIGTERM while the app keeps running.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

std::shared_ptr<ui::Window> makeWindow(AppJob& job) {
  ui::TestAppOptions look = job.options.fonts ? testAppOptions(job.options.look, *job.options.fonts) : ui::TestAppOptions{};
  auto window = ui::Window::make(look.screen, look.safeArea, *job.timeline, look.traits);
  if (job.options.fonts) window->setTextMeasurer(job.options.fonts);
  return window;
}

void finish(const std::shared_ptr<AppJob>& job) {
  job->timer.cancel();
  job->channel.reset();
  const auto state = job->model->zorbState.value();
  say(std::string("screen: ") + (state && state->kind != session::ZorbState::Kind::login ? "main" : "sign-in"));
  int status = 0;
  if (job->options.pngPath) {
    // Every shown window of the scene, back to front.
    auto& windows = job->scene->windows();
    for (ui::Window* window : windows.windows()) window->layoutIfNeeded();
    ui::RenderOptions render;
    render.fonts = job->options.fonts;
    if (auto written = ui::writeLayeredPng(windows.visibleWindows(), *job->options.pngPath, render); !written) {
      TerminalText(stderr).print("zorb: " + written.error().describe() + "\n");
      status = 1;
    } else {
      say("window drawn to " + *job->options.pngPath);
    }
  }
  auto done = std::move(job->done);
  done(status);
}

// A link or an intent handed over the channel while the app runs.
Result<void> takeHandedOver(const std::shared_ptr<AppJob>& job, const appchannel::Request& request) {
  job->activity();
  if (request.kind == appchannel::RequestKind::url) {
    if (!foundation::isValidUtf8(request.value)) return Error("zorb", "the link is not UTF-8");
    say("routing: opened URL " + request.value);
    job->scene->openURLContexts({{request.value}});
    return {};
  }
  const std::string& name = request.value;
  if (name == "open" || name == "open-nolu") {
    runIntent(job, name);
    return {};
  }
  if (runVoiceIntent(job, name)) return {};
  return Error("zorb", "the app has no intent " + name);
}

}  // namespace

void connectAppScene(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                     foundation::UserDefaults& defaults, shell::ViewModel& vm,
                     const std::function<void(std::string_view, LogLevel)>& log) {
  auto hooks = job->hooks;
  auto model = job->model;
  // The scene connects with what the system handed over.
  shell::SceneDependencies sd;
  sd.loop = &loop;
  sd.background = job->pool.get();
  sd.viewModel = &vm;
  sd.session = model;
  sd.store = &defaults;
  sd.makeWindow = [job] { return makeWindow(*job); };
  sd.makeRoot = [job, &vm, log, hooks, model] {
    shell::RootDependencies r;
    r.loop = job->loop;
    r.viewModel = &vm;
    r.session = model;
    r.makeOnboarding = [job] { return std::make_shared<session::screens::OnboardingViewController>(job->onboarding); };
    r.makeMainScreen = [job] { return appJobMainScreen(*job); };
    r.makeRecoverableOverlay = [job] {
      return std::make_shared<ui::HostingController>(session::screens::RecoverableAuthStatusView(job->onboarding));
    };
    r.log = log;
    r.event = [hooks](const std::string& name) { hooks->event(name, foundation::Json::object()); };
    r.checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); };
    r.presentAlert = [job](std::string title, std::string message, std::vector<ui::AlertAction> actions) {
      job->activity();
      say("alert: " + title + ": " + message);
      job->alerts->presentAlert(std::move(title), std::move(message), std::move(actions));
    };
    return std::make_shared<shell::RootViewController>(r);
  };
  sd.links = [job] { return job->links.get(); };
  sd.notifications = [job] { return job->notifications.get(); };
  sd.configureImagePipeline = [job, &home] {
    job->images = std::make_unique<image::ImageLoader>(image::ImageLoaderConfiguration{.diskFolder = home.caches() / "images"},
                                                       http::UrlSession::shared(), *job->pool);
  };
  sd.temporaryFolder = home.temporary();
  sd.tips = &job->tips;
  sd.adNetwork = &job->adNetwork;
  sd.log = log;
  job->scene = std::make_unique<shell::SceneDelegate>(sd);

  ui::SceneConnectionOptions connection;
  if (job->options.universalLink) {
    say("routing: universal link " + *job->options.universalLink);
    connection.userActivities.push_back({ui::kBrowsingWebActivityType, *job->options.universalLink});
  }
  if (job->options.openURL) {
    say("routing: opened URL " + *job->options.openURL);
    connection.urlContexts.push_back({*job->options.openURL});
  }
  if (job->options.notification) {
    say("routing: notification");
    connection.notificationResponse = *job->options.notification;
  }
  job->scene->connect(connection);
  // What the app's shared views find in their environment on every screen
  // of its window: the image pipeline, the gate check and the folder of the
  // attachment previews.
  if (const std::shared_ptr<ui::Window>& window = job->scene->window()) {
    if (job->images) {
      window->setEnvironmentValue(appui::AppEnvironment::imagePipeline().name, appui::makeImagePipeline(*job->images));
    }
    window->setEnvironmentValue(appui::AppEnvironment::featureGate().name,
                                std::function<bool(const std::string&)>(
                                    [hooks = job->hooks](const std::string& gate) { return hooks->checkGate(gate); }));
    window->setEnvironmentValue(appui::attachmentTemporaryFolderKey().name, home.temporary());
  }
  job->scene->sceneDidBecomeActive();
  if (job->options.intent) runIntent(job, *job->options.intent);

  // Links and intents for the running app come through its channel.
  auto channel = appchannel::AppChannelServer::listen(
      loop, appchannel::socketPath(home.root()),
      [weak = std::weak_ptr<AppJob>(job)](const appchannel::Request& request) -> Result<void> {
        auto job = weak.lock();
        if (!job || !job->scene) return Error("zorb", "the app is ending");
        return takeHandedOver(job, request);
      });
  if (channel) {
    job->channel = std::move(*channel);
  } else {
    TerminalText(stderr).print("zorb: links are not taken while running: " + channel.error().describe() + "\n");
  }
  if (job->options.keepRunning) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
  }

  // Reports once the app has been quiet for a while (or after the limit).
  job->timer = loop.scheduleTimer(std::chrono::milliseconds(100), true, [job] {
    // The screen's frames: layout as the platform's display refresh does.
    if (job->scene->window()) job->scene->window()->layoutIfNeeded();
    const auto now = std::chrono::steady_clock::now();
    if (job->options.keepRunning ? interrupted.load()
                                 : !job->intentRunning && (now - job->lastActivity >= kQuiet || now - job->started >= kLimit)) {
      job->loop->async([job] { finish(job); });
      job->timer.cancel();
    }
  });
}

}  // namespace zorb::tools
