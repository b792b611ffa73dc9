#include "tools/zorb/window_job.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/root/driver.h"
#include "platform/audio/sound_server_connection.h"
#include "platform/desktop/desktop_appearance.h"
#include "platform/desktop/desktop_authorization_service.h"
#include "platform/desktop/desktop_camera.h"
#include "platform/desktop/desktop_clipboard.h"
#include "platform/desktop/desktop_document_picker.h"
#include "platform/desktop/desktop_google_sign_in.h"
#include "platform/desktop/desktop_link_opener.h"
#include "platform/desktop/desktop_notifications.h"
#include "platform/desktop/desktop_photo_picker.h"
#include "platform/desktop/desktop_share_saver.h"
#include "platform/desktop/desktop_web_authentication.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/completion.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "platform/window/glib_loop_pump.h"
#include "platform/window/window_host.h"
#include "platform/window/window_web_views.h"

namespace zorb::tools {

namespace {

// Tabs and line breaks of a text shown as spaces: one view, one line.
std::string field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Whether a touch at the middle of `v` (in `window`) reaches it now: no
// superview refuses touches, the window in front there is its own, no
// alert covers it, and the hit test (which skips hidden, transparent and
// non-interactive views) finds `v` or a view inside it; for a view that
// refuses touches itself (a label, an image), the view holding it.
bool takesTouch(ui::WindowStack& windows, ui::Window& window, bool alertShown, const ui::Rect& frame,
                const ui::View& v) {
  if (alertShown) return false;
  for (const ui::View* s = v.superview(); s; s = s->superview()) {
    if (!s->isUserInteractionEnabled()) return false;
  }
  // The frontmost shown window that takes the touch there is the view's.
  const ui::Point middle{frame.midX(), frame.midY()};
  const ui::View* hit = nullptr;
  const std::vector<ui::Window*> stacked = windows.windows();
  for (auto w = stacked.rbegin(); w != stacked.rend() && !hit; ++w) {
    hit = (*w)->hitTest(middle);
    if (hit && *w != &window) return false;
  }
  if (!hit) return false;
  return hit->isDescendant(&v) || (!v.isUserInteractionEnabled() && v.isDescendant(hit));
}

void writeViews(ui::WindowStack& windows, ui::Window& window, bool alertShown, ui::WindowDriver& hands,
                const ui::View& v, std::ostringstream& out) {
  const ui::Rect f = hands.frameInWindow(v);
  const bool visible = hands.isVisible(v);
  const std::string text = ui::shownText(v);
  // Asked only of the views a driver finds by name: each hit test may walk
  // much of the tree.
  const bool named = !v.accessibilityIdentifier().empty() || !v.accessibilityLabel().empty() || !text.empty();
  out << v.className() << '\t' << f.minX() << ',' << f.minY() << ',' << f.width() << ',' << f.height() << '\t'
      << (visible ? 1 : 0) << '\t' << field(v.accessibilityIdentifier()) << '\t' << field(v.accessibilityLabel()) << '\t'
      << field(text) << '\t' << (visible && named && takesTouch(windows, window, alertShown, f, v) ? 1 : 0) << '\n';
  for (const auto& s : v.subviews()) writeViews(windows, window, alertShown, hands, *s, out);
}

// The shown windows' views into `path`, replaced whole so that a reader
// never sees half of it, after the number of frames drawn.
void writeTree(ui::WindowStack& windows, std::uint64_t frames, const std::filesystem::path& path) {
  std::ostringstream out;
  out << "Frames\t" << frames << '\n';
  if (!windows.windows().empty()) out << "Scale\t" << windows.windows().front()->windowTraits().displayScale << '\n';
  for (const ui::View* shown : windows.visibleWindows()) {
    auto* window = const_cast<ui::Window*>(dynamic_cast<const ui::Window*>(shown));
    if (!window) continue;
    ui::WindowDriver hands(*window);
    const std::vector<ui::OverlayButton> alert = ui::shownAlertButtons(*window);
    writeViews(windows, *window, !alert.empty(), hands, *window, out);
    // The buttons of an alert and the rows of a menu the system shows over
    // it, which take touches while shown.
    auto overlay = [&](const char* type, const ui::OverlayButton& button) {
      const ui::Rect& f = button.frame;
      out << type << '\t' << f.minX() << ',' << f.minY() << ',' << f.width() << ',' << f.height() << "\t1\t\t"
          << field(button.title) << '\t' << field(button.title) << "\t1\n";
    };
    for (const ui::OverlayButton& button : alert) overlay("AlertButton", button);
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

// The desktop's sign-in sheets, made before the app (which takes them) and
// shown over the window once it is open.
struct SignInSheets {
  std::shared_ptr<desktop::DesktopGoogleSignIn> google;
  std::shared_ptr<desktop::DesktopAuthorizationService> apple;
  std::shared_ptr<desktop::DesktopWebAuthenticationSessionFactory> web;

  static SignInSheets make() {
    std::optional<std::string> account;
    if (const char* named = std::getenv("ZORB_GOOGLE_ID_TOKEN"); named && *named) account = named;
    return {std::make_shared<desktop::DesktopGoogleSignIn>(nullptr, std::move(account)),
            std::make_shared<desktop::DesktopAuthorizationService>(nullptr),
            std::make_shared<desktop::DesktopWebAuthenticationSessionFactory>(nullptr)};
  }
  void showOver(GtkWindow* window) const {
    google->setParent(window);
    apple->setParent(window);
    web->setParent(window);
  }
};

// The desktop's sound server when one answers (PULSE_SERVER, else the
// session's); else the virtual devices, said in one line.
audio::VirtualAudioDevices soundDevices() {
  audio::VirtualAudioDevices devices;
  audio::SoundServerDevices server;
  server.timeout = std::chrono::milliseconds(2000);
  if (auto probe = audio::SoundServerConnection::open(server); !probe) {
    std::fprintf(stderr, "zorb: window: no sound server (%s): sound goes to virtual devices\n",
                 probe.error().describe().c_str());
    return devices;
  }
  server.timeout = audio::SoundServerDevices{}.timeout;
  devices.soundServer = std::move(server);
  return devices;
}

// The desktop's pieces under the app's windows (each one `add`ed, as the
// window host meets it): the clipboard, links opened in the desktop's
// browser (the app's own schemes back into the app), shares saved to a
// file, the photo picker and the camera as file choosers, clicks on desktop
// notifications, and the desktop's dark setting unless `forced`. On the
// window's thread (GTK's); they go before the GTK window does.
struct DesktopPieces {
  DesktopPieces(AppRun& run, GtkWindow* gtkWindow, std::optional<ui::UserInterfaceStyle> forced, ScreenLook& look)
      : appearance(forced),
        links({
            .ownSchemes = {"orda-zorb", "com.zorbapp", "com.zorbapp.share"},
            .openOwn = [&run](const std::string& url) { root::openLink(*run.app, url); },
        }),
        shares(gtkWindow),
        photos(root::devicePhotoLibrary(*run.app), gtkWindow),
        documents(gtkWindow),
        camera(gtkWindow) {
    appearance.changed = [&run, &look](ui::UserInterfaceStyle style) {
      look.dark = style == ui::UserInterfaceStyle::dark;
      setLook(run, look);
    };
    if (const bool dark = appearance.style() == ui::UserInterfaceStyle::dark; dark != look.dark) {
      look.dark = dark;
      setLook(run, look);
    }
    // Nothing posts desktop notifications yet: a click on one reaches the
    // app as a tap on the notification does.
    if (auto connected = desktop::DesktopNotifications::connect({}); connected) {
      notifications = std::move(*connected);
      notifications->activated = [&run](const std::string& payload) {
        foundation::Json userInfo = foundation::Json::parse(payload, nullptr, false);
        if (!userInfo.is_discarded()) root::tapNotification(*run.app, userInfo);
      };
    }
  }

  void add(const std::shared_ptr<ui::Window>& window) {
    ui::SystemRecorder& sys = window->system();
    links.install(sys);
    shares.install(sys);
    photos.install(sys);
    documents.install(sys);
    camera.install(sys);
    clipboards.emplace_back(window.get(), std::make_unique<desktop::DesktopClipboard>(sys.pasteboard));
  }
  void remove(ui::Window& window) {
    std::erase_if(clipboards, [&](const auto& c) { return c.first == &window; });
  }

  desktop::DesktopAppearance appearance;
  std::vector<std::pair<const ui::Window*, std::unique_ptr<desktop::DesktopClipboard>>> clipboards;
  desktop::DesktopLinkOpener links;
  desktop::DesktopShareSaver shares;
  desktop::DesktopPhotoPicker photos;
  desktop::DesktopDocumentPicker documents;
  desktop::DesktopCamera camera;
  std::unique_ptr<desktop::DesktopNotifications> notifications;
};

}  // namespace

void startWindowJob(JobStart start, const WindowCommand& command) {
  ScreenLook look = lookOf(command.look);
  // Web views record until the window's own web engine is up: the
  // threaded one of other jobs runs a GTK of its own, which cannot share
  // the process with the window's GTK on the main loop.
  root::usePagesEngine({});
  auto pump = std::make_shared<window::GlibLoopPump>(start.loop);
  // Web pages as widgets of the window, at their views' frames. Made before
  // the app, on this thread: WebKit takes the thread that first starts its
  // engine (or JavaScriptCore, which the app's formulas use on threads of
  // their own) for its main one. Their engine comes before the app
  // launches, so that every web view gets a page.
  auto made = window::WindowWebViews::create(start.loop);
  if (!made) return start.done(failJob("window", made.error().describe()));
  std::shared_ptr<window::WindowWebViews> pages = std::move(*made);
  AppRunOptions options{.backend = command.backend, .look = look};
  // The e-mail sign-in's pages: the development backend's accounts site
  // beside it, else the app's own site.
  options.accountsSite = !command.backend;
  const SignInSheets sheets = SignInSheets::make();
  options.googleSignIn = sheets.google;
  options.appleSignIn = sheets.apple;
  options.webAuthentication = sheets.web;
  options.audio = soundDevices();
  if (const char* flags = std::getenv("ZORB_WINDOW_FLAGS"); flags && *flags) options.flagValues = flags;
  std::optional<ui::UserInterfaceStyle> forced;
  if (command.look.dark) forced = ui::UserInterfaceStyle::dark;
  if (command.light) forced = ui::UserInterfaceStyle::light;
  runAppJob(start, "window", std::move(options),
            [pump, pages, look, forced, sheets, &loop = start.loop](AppRun& run) -> runtime::Task<int> {
    // The look as the window shows it now (its size, the desktop's setting).
    ScreenLook shownLook = look;
    root::usePagesEngine(pages->engineFactory());
    run.launch();
    std::optional<std::filesystem::path> treeFile;
    if (const char* tree = std::getenv("ZORB_WINDOW_TREE"); tree && *tree) treeFile = tree;
    // The window closed, or the program interrupted: the job ends.
    std::optional<runtime::Completion<int>> finish;
    std::function<void()> interrupted = [&] {
      if (finish) (*finish)(0);
    };
    std::unique_ptr<DesktopPieces> pieces;
    const window::WindowHost* drawing = nullptr;  // once open
    window::WindowHostOptions shown{
        .size = shownLook.size,
        .fonts = run.fonts,
        .resized =
            [&run, &shownLook, &drawing](ui::Size size) {
              shownLook.size = size;
              if (drawing) shownLook.displayScale = drawing->scaleFactor();
              setLook(run, shownLook);
            },
        .closed = interrupted,
        .drawn =
            [&run, treeFile, &drawing] {
              if (treeFile && drawing) writeTree(run.app->windows(), drawing->framesDrawn(), *treeFile);
            },
        .windowAdded = [&pieces](const std::shared_ptr<ui::Window>& w) { if (pieces) pieces->add(w); },
        .windowRemoved = [&pieces](ui::Window& w) { if (pieces) pieces->remove(w); },
    };
    auto host = window::WindowHost::open(loop, *pump, run.app->windows(), std::move(shown));
    if (!host) {
      root::usePagesEngine({});
      co_return failJob("window", host.error().describe());
    }
    drawing = host->get();
    // The app's views are told the scale the window draws them at, so that
    // pictures and clips are prepared at the size they are drawn.
    shownLook.displayScale = drawing->scaleFactor();
    setLook(run, shownLook);
    pages->attachTo(**host);
    (*host)->setBeforePaint([&run, pages = pages.get()] { pages->place(run.app->windows()); });
    pieces = std::make_unique<DesktopPieces>(run, (*host)->gtkWindow(), forced, shownLook);
    sheets.showOver((*host)->gtkWindow());
    (*host)->show();
    auto closing = runtime::awaitCompletion<int>([&](runtime::Completion<int> done) { finish = std::move(done); });
    const std::optional<int> status = co_await std::move(closing);
    finish.reset();
    // The pages go with the window; web views made after this record.
    root::usePagesEngine({});
    (*host)->setBeforePaint(nullptr);
    drawing = nullptr;
    pages->close();
    sheets.showOver(nullptr);
    pieces.reset();
    host->reset();
    co_return status.value_or(0);
  });
}

}  // namespace zorb::tools
