// zorb: the app, run headless.
//
// Starts the runtime (the main loop on real time), opens the app's home and
// its settings store, and runs one job:
//   zorb [PROMPT]        the main job: signs in, sends the prompt (a default
//                        one without) and prints the reply as it streams
//                        (see chat_job.h); `--backend URL` picks the backend
//   zorb --png FILE      draws the app's window (390 x 844 points, safe
//                        area 47 / 34) to a PNG file instead
//   zorb --session       the session job (see session_job.h)
//   zorb --help          usage
// It prints what it does on standard output and errors on standard error;
// the exit code is 0 on success, 1 on a failure, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/session_job.h"

namespace {

constexpr const char* kUsage =
    "usage: zorb [--backend URL] [PROMPT]\n"
    "       zorb [--png FILE] [--session [--sign-in-google TOKEN] [--backend URL]] [--help]\n"
    "Runs the app headless. The app keeps its files under $ZORB_HOME\n"
    "(default: $XDG_DATA_HOME/zorb, else ~/.local/share/zorb).\n";

int fail(const zorb::Error& error) {
  std::fprintf(stderr, "zorb: %s\n", error.describe().c_str());
  return 1;
}

// The screen the app shows while nothing else has been built on it.
class ReadyViewController : public zorb::ui::ViewController {
 public:
  void viewDidLoad() override {
    label_ = std::make_shared<zorb::ui::Label>();
    label_->setText("Zorb");
    label_->setFont(zorb::ui::Font::preferred(zorb::ui::TextStyle::largeTitle));
    view()->addSubview(label_);
  }
  void viewWillLayoutSubviews() override {
    label_->sizeToFit();
    zorb::ui::Rect bounds = view()->bounds();
    label_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
  }

 private:
  std::shared_ptr<zorb::ui::Label> label_;
};

zorb::Result<void> writeScreen(zorb::runtime::MainLoop& loop, const std::string& path) {
  auto fonts = zorb::ui::FreeTypeTextMeasurer::create();
  if (!fonts) return fonts.error();
  zorb::ui::MainLoopTimeline timeline(loop);
  auto window = zorb::ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline);
  window->setTextMeasurer(fonts->get());
  window->setRootViewController(std::make_shared<ReadyViewController>());
  window->layoutIfNeeded();
  return zorb::ui::ViewRenderer::writePng(*window, path, {.scale = 2, .fonts = fonts->get()});
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> pngPath;
  std::optional<zorb::tools::SessionJobOptions> session;
  zorb::tools::ChatJobOptions chat;
  std::optional<std::string> prompt;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      pngPath = argv[++i];
      continue;
    }
    if (std::strcmp(argv[i], "--session") == 0) {
      if (!session) session.emplace();
      continue;
    }
    if (session && i + 1 < argc && std::strcmp(argv[i], "--sign-in-google") == 0) {
      session->googleIdToken = argv[++i];
      continue;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--backend") == 0) {
      chat.backendURL = argv[++i];
      continue;
    }
    if (argv[i][0] != '-' && !prompt) {
      prompt = argv[i];
      continue;
    }
    std::fprintf(stderr, "zorb: unknown argument %s\n%s", argv[i], kUsage);
    return 2;
  }

  auto home = zorb::foundation::AppHome::fromEnvironment();
  if (!home) return fail(home.error());

  zorb::foundation::UserDefaultsOptions options;
  options.onError = [](const zorb::Error& error) {
    std::fprintf(stderr, "zorb: settings: %s\n", error.describe().c_str());
  };
  auto defaults = zorb::foundation::UserDefaults::open(home->documents() / "settings.json", options);
  if (!defaults) return fail(defaults.error());

  zorb::runtime::MainLoop loop;
  zorb::ui::UiThread::bindToCurrentThread();
  int status = 0;
  loop.async([&] {
    std::printf("zorb: ready, home %s\n", home->root().c_str());
    if (session) {
      session->backendURL = chat.backendURL;
      return zorb::tools::startSessionJob(loop, *home, *session, [&](int s) {
        status = s;
        loop.stop();
      });
    }
    if (!pngPath) {
      if (prompt) chat.prompt = *prompt;
      return zorb::tools::startChatJob(loop, *home, chat, [&](int s) {
        status = s;
        loop.stop();
      });
    }
    if (pngPath) {
      if (auto written = writeScreen(loop, *pngPath); !written) {
        status = fail(written.error());
      } else {
        std::printf("zorb: screen written to %s\n", pngPath->c_str());
      }
    }
    loop.stop();
  });
  loop.run();
  return status;
}
