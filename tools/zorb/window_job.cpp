#include "tools/zorb/window_job.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/googlesignin/google_sign_in.h"
#include "platform/runtime/completion.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/web_view.h"
#include "platform/ui/views/window.h"
#include "platform/window/glib_loop_pump.h"
#include "platform/window/window_host.h"

namespace zorb::tools {

namespace {

// Tabs and line breaks of a text shown as spaces: one view, one line.
std::string field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void writeViews(ui::WindowDriver& hands, const ui::View& v, std::ostringstream& out) {
  const ui::Rect f = hands.frameInWindow(v);
  out << v.className() << '\t' << f.minX() << ',' << f.minY() << ',' << f.width() << ',' << f.height() << '\t'
      << (hands.isVisible(v) ? 1 : 0) << '\t' << field(v.accessibilityIdentifier) << '\t'
      << field(v.accessibilityLabel) << '\t' << field(ui::shownText(v)) << '\n';
  for (const auto& s : v.subviews()) writeViews(hands, *s, out);
}

// Google's sign-in sheet on the desktop, which this build has no page of:
// the account $ZORB_GOOGLE_ID_TOKEN names signs in at once (its ID token
// in the development backend's form, the address); without one the sheet
// is cancelled, as a person closing it does.
class DesktopGoogleSignIn final : public googlesignin::GoogleSignIn {
 public:
  void signIn(std::shared_ptr<ui::ViewController>, std::optional<std::string>, std::vector<std::string>,
              Completion completion) override {
    const char* account = std::getenv("ZORB_GOOGLE_ID_TOKEN");
    if (account && *account) {
      completion(googlesignin::GoogleUser{.userID = account, .idToken = account, .email = account, .description = account},
                 std::nullopt);
      return;
    }
    completion(std::nullopt, Error(std::string(googlesignin::kGoogleSignInErrorDomain),
                                   "The user canceled the sign-in flow.", googlesignin::kGoogleSignInCanceled));
  }
  bool handleURL(const std::string&) override { return false; }
};

// The shown windows' views into `path`, replaced whole so that a reader
// never sees half of it.
void writeTree(ui::WindowStack& windows, const std::filesystem::path& path) {
  std::ostringstream out;
  for (const ui::View* shown : windows.visibleWindows()) {
    auto* window = const_cast<ui::Window*>(dynamic_cast<const ui::Window*>(shown));
    if (!window) continue;
    ui::WindowDriver hands(*window);
    writeViews(hands, *window, out);
    // The buttons of an alert and the rows of a menu the system shows over it.
    auto overlay = [&](const char* type, const ui::OverlayButton& button) {
      const ui::Rect& f = button.frame;
      out << type << '\t' << f.minX() << ',' << f.minY() << ',' << f.width() << ',' << f.height() << "\t1\t\t"
          << field(button.title) << '\t' << field(button.title) << '\n';
    };
    for (const ui::OverlayButton& button : ui::shownAlertButtons(*window)) overlay("AlertButton", button);
    for (const ui::OverlayButton& row : ui::shownMenuRows(*window)) overlay("MenuRow", row);
  }
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::trunc);
    file << out.str();
  }
  std::error_code ignored;
  std::filesystem::rename(partial, path, ignored);
}

}  // namespace

void startWindowJob(JobStart start) {
  ScreenLook look = lookOf(start.line);
  // Web views draw through the web engine's own GTK thread, which cannot
  // share the process with a window's GTK on the main loop: they record.
  ui::WebView::setEngineFactory({});
  auto pump = std::make_shared<window::GlibLoopPump>(start.loop);
  AppRunOptions options{.backend = start.line.backend, .look = look};
  options.googleSignIn = std::make_shared<DesktopGoogleSignIn>();
  runAppJob(start, "window", std::move(options), [pump, look, &loop = start.loop](AppRun& run) -> runtime::Task<int> {
    run.launch();
    std::optional<std::filesystem::path> treeFile;
    if (const char* tree = std::getenv("ZORB_WINDOW_TREE"); tree && *tree) treeFile = tree;
    // The window closed, or the program interrupted: the job ends.
    std::optional<runtime::Completion<int>> finish;
    std::function<void()> interrupted = [&] {
      if (finish) (*finish)(0);
    };
    window::WindowHostOptions shown{
        .size = look.size,
        .fonts = run.fonts,
        .resized =
            [&run, dark = look.dark](ui::Size size) {
              setLook(run, ScreenLook{.dark = dark, .size = size});
            },
        .closed = interrupted,
        .drawn =
            [&run, treeFile] {
              if (treeFile) writeTree(run.app->windows(), *treeFile);
            },
    };
    auto host = window::WindowHost::open(loop, *pump, run.app->windows(), std::move(shown));
    if (!host) co_return failJob("window", host.error().describe());
    (*host)->show();
    auto closing = runtime::awaitCompletion<int>([&](runtime::Completion<int> done) { finish = std::move(done); });
    const std::optional<int> status = co_await std::move(closing);
    finish.reset();
    host->reset();
    co_return status.value_or(0);
  });
}

}  // namespace zorb::tools
