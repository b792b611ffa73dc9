// RunningAppFixture: the assembled app against the development backend on
// loopback, as a person uses it: the backend with its image feed, media
// and realtime voice peer, the development flag values, the app launched
// in a phone window, and a person's hands on it. `signInWithGoogle` taps
// "Continue with Google" on the sign-in screen and answers the Google sheet
// as the user; `waitUntil` runs the loop until a condition holds (the
// window's views animate on a manual clock that it moves along).
//
// Main loop of the test's thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/root/image_engine.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/pointer_router.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tests/platform/runtime/skipping_clock.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/flag_values.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::root::testing {

// A phone and a tablet, as the app's window takes them.
struct Look {
  const char* name;
  ui::Size size;
  ui::EdgeInsets safeArea;
  ui::TraitCollection traits;
  bool dark = false;
};

inline Look phoneLook(bool dark = false) {
  Look l{dark ? "phone-dark" : "phone-light", {390, 844}, {47, 0, 34, 0}, ui::TraitCollection::phone(), dark};
  l.traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  return l;
}
inline Look tabletLook(bool dark = false) {
  Look l{dark ? "tablet-dark" : "tablet-light", {1024, 1366}, {24, 0, 20, 0}, ui::TraitCollection::pad(), dark};
  l.traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  return l;
}

class RunningAppFixture : public ::testing::Test {
 protected:
  // The development backend's options: replies at once, unless a test
  // wants more (seeded histories).
  virtual devbackend::DevBackend::Options backendOptions() const { return {.tokenInterval = std::chrono::milliseconds(0)}; }
  // What a test gives the app beyond the fixture's options and settings,
  // before the app is made.
  virtual void prepareApp(ZorbAppOptions&, foundation::UserDefaults&) {}

  // A test's own flag values, over the development ones.
  virtual void addFlagValues(nlohmann::json&) {}
  // Whether the app's log is kept for `logText` (else it goes nowhere).
  virtual bool keepsLog() const { return false; }

  // What the app has logged so far, when the test keeps its log.
  std::string logText() const {
    if (!log_) return {};
    std::fflush(log_);
    std::ifstream in(dir_.path() / "app.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void SetUp() override {
    auto home = foundation::AppHome::open(dir_.path() / "home");
    ASSERT_TRUE(home) << home.error().describe();
    home_ = std::make_unique<foundation::AppHome>(std::move(*home));
    auto defaults = foundation::UserDefaults::open(home_->documents() / "settings.json");
    ASSERT_TRUE(defaults);
    defaults_ = std::move(*defaults);
    backend_ = std::make_unique<devbackend::DevBackend>(backendOptions());
    ASSERT_TRUE(backend_->start());
    web_ = std::make_unique<devbackend::DevWebServer>();
    feed_ = backend_->makeLumoraFeedPeer();
    feed_->serveOn(*web_);
    voicePeer_ = backend_->makeRealtimeVoicePeer({});
    voicePeer_->serveOn(*web_);
    devbackend::serveAnnouncementPictures(*web_);
    // The code runner's documents (a LaTeX preview's PDF), as the
    // development servers serve them.
    devbackend::serveArtifactPages(*web_);
    ASSERT_TRUE(web_->start());
    backend_->serveReplyMedia(*web_);
    backend_->serveFiles(*web_);
    auto fonts = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(fonts);
    fonts_ = std::move(*fonts);

    // The development flag values: anonymous use, companions, the toolbar's
    // presets and typeaheads, the backend's model list, the companion
    // calls' realtime socket.
    auto values = devbackend::developmentFlagValues(web_->baseURL());
    devbackend::addCompanionFlagValues(values);
    devbackend::addToolbarFlagValues(values);
    values["feature_gates"]["ios_avatars_enabled"] = true;
    values["feature_gates"]["ios_use_backend_models"] = true;
    values["feature_gates"]["ios_show_anon_model_selector_enabled"] = true;
    values["dynamic_configs"]["voice_mode_config"] = {{"voices", nlohmann::json::array()},
                                                      {"personalities", nlohmann::json::array()},
                                                      {"voiceUrl", web_->webSocketURL("/realtime")},
                                                      {"reconnectWithConversationId", true}};
    addFlagValues(values);
    flags_ = home_->root() / "development-flags.json";
    ASSERT_TRUE(static_cast<bool>(std::ofstream(flags_) << values.dump()));

    ZorbAppOptions options;
    options.loop = &loop_;
    options.home = home_.get();
    options.defaults = defaults_.get();
    options.backend = ZorbAppOptions::Origin{"http://127.0.0.1", std::to_string(backend_->port())};
    options.imageFeedURL = web_->webSocketURL("/ws/lumora/listen");
    options.assetsServer = web_->baseURL();
    options.flagClientKey = "development";
    options.flagBootstrap = flags_;
    options.textMeasurer = fonts_.get();
    options.timeline = &clock_;
    options.googleSignIn = google_;
    options.logFile = std::fopen(keepsLog() ? (dir_.path() / "app.log").c_str() : "/dev/null", "w");
    log_ = options.logFile;
    prepareApp(options, *defaults_);
    auto app = ZorbApp::create(std::move(options));
    ASSERT_TRUE(app) << app.error().describe();
    app_ = std::move(*app);
    app_->launch();
    hands_ = std::make_unique<ui::WindowDriver>(app_->window(), [this](double seconds) { clock_.advance(seconds); });
  }

  void TearDown() override {
    hands_.reset();
    app_.reset();
    voicePeer_.reset();
    feed_.reset();
    web_.reset();
    backend_.reset();
    if (log_) std::fclose(std::exchange(log_, nullptr));
  }

  // Runs the loop (real time, the views' clock moving along) until `done`
  // holds or `limit` passes.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      auto stop = loop_.scheduleTimer(std::chrono::milliseconds(20), false, [this] { loop_.stop(); });
      loop_.run();
      settle(0.02);
    }
    return true;
  }
  void settle(double seconds) {
    clock_.advance(seconds);
    for (ui::Window* window : app_->windows().windows()) window->layoutIfNeeded();
  }
  // Whether the app comes to rest within `limit`: the loop runs and the
  // views' clock moves along until a whole second of it passes in which
  // the views ran no timer (each would be a frame of the desktop window:
  // nothing animates, polls or asks for frames while nothing changes).
  // `timers` gets how many ran in the last second looked at.
  bool restsForASecond(std::chrono::milliseconds limit = std::chrono::seconds(10), std::uint64_t* timers = nullptr) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::uint64_t before = clock_.timersRun();
      for (int step = 0; step < 50; ++step) {
        auto stop = loop_.scheduleTimer(std::chrono::milliseconds(2), false, [this] { loop_.stop(); });
        loop_.run();
        settle(0.02);
      }
      const std::uint64_t ran = clock_.timersRun() - before;
      if (timers) *timers = ran;
      if (ran == 0) return true;
      if (std::chrono::steady_clock::now() > until) return false;
    }
  }
  // The shown windows as a picture NAME.png in the renders folder `folder`,
  // for people to look at.
  void drawWindows(const std::string& folder, const std::string& name) {
#ifdef ZORB_RENDERS_DIR
    settle(0.5);
    const auto dir = std::filesystem::path(ZORB_RENDERS_DIR) / folder;
    std::filesystem::create_directories(dir);
    ui::RenderOptions render;
    render.fonts = fonts_.get();
    auto written = ui::writeLayeredPng(app_->windows().visibleWindows(), dir / (name + ".png"), render);
    EXPECT_TRUE(written) << written.error().describe();
#else
    (void)folder;
    (void)name;
#endif
  }

  // The first hittable view matching `query` in any shown window, from the
  // top: one a touch at its centre reaches, or text that takes no touches
  // itself in the control a touch there reaches (a tab's title in its
  // button).
  ui::View* shown(const ui::ViewQuery& query) {
    auto windows = app_->windows().windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if ((*w)->isHidden()) continue;
      ui::WindowDriver hands(**w);
      for (ui::View* v : hands.findAll(query)) {
        if (hands.isHittable(*v)) return v;
        if (v->isUserInteractionEnabled() || !hands.isVisible(*v)) continue;
        const ui::Rect f = hands.frameInWindow(*v);
        ui::View* hit = (*w)->hitTest({f.midX(), f.midY()});
        if (hit && dynamic_cast<ui::Control*>(hit) && v->isDescendant(hit)) return v;
      }
    }
    return nullptr;
  }
  // The pictures in the device's photo library (the app may add to it
  // without reading it: its files count).
  std::size_t libraryPictures() {
    std::size_t n = 0;
    std::error_code ec;
    const std::filesystem::path library = app_->imageEngine().photoLibrary().folder();
    for (auto it = std::filesystem::recursive_directory_iterator(library, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      n += it->is_regular_file() && (ext == ".png" || ext == ".jpg");
    }
    return n;
  }

  // Types `text` into the composer and sends it; true once its reply ended.
  bool send(const std::string& text) {
    if (!tapWhenShown(ui::byId("textField"))) return false;
    if (!hands_->type(text)) return false;
    if (!tapWhenShown(ui::byId("sendButton:send"))) return false;
    chat::ConversationsManager& store = *app_->conversations();
    return waitUntil([&] {
      answerPrompts();
      auto& list = store.list();
      const auto messages = list.selectedConversation().messages;
      const bool sent = std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.message == text; });
      return sent && messages.size() >= 2 &&
             !store.tasks().conversationLocalIDToGeneratingTask().value().contains(list.selectedConversationLocalID().value());
    }, std::chrono::seconds(30));
  }
  // Taps what `query` finds once it shows; false when it did not.
  bool tapWhenShown(const ui::ViewQuery& query, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    ui::View* view = nullptr;
    if (!waitUntil([&] { return (view = shown(query)) != nullptr; }, limit)) return false;
    ui::WindowDriver(*view->window()).tap(*view);
    settle(0.05);
    return true;
  }

  // Taps the centre of what `query` finds once a person could see it, as a
  // finger would: through the window stack, to the frontmost window that
  // takes the touch and the view its hit test finds there, or, while the
  // system shows an alert or a menu, to that (pointer_router.h). True when
  // the view found was the one the touch reached or inside it.
  bool tapOnScreen(const ui::ViewQuery& query, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    ui::View* view = nullptr;
    auto visible = [&] {
      for (ui::Window* window : app_->windows().windows()) {
        if ((view = ui::WindowDriver(*window).findVisible(query))) return true;
      }
      return false;
    };
    if (!waitUntil(visible, limit)) return false;
    for (ui::Window* window : app_->windows().windows()) window->layoutIfNeeded();
    const ui::Rect f = ui::WindowDriver(*view->window()).frameInWindow(*view);
    const ui::Point centre{f.midX(), f.midY()};
    ui::Window* front = app_->windows().windowAt(centre);
    ui::View* hit = front ? front->hitTest(centre) : nullptr;
    ui::PointerRouter finger(app_->windows(), 1);
    const bool onView = finger.down(centre) == ui::PointerRouter::Target::views && hit && hit->isDescendant(view);
    finger.up(centre);
    settle(0.05);
    return onView;
  }
  // Taps the button titled `title` of the alert the system shows over a
  // window, where it is drawn, as a finger would; false when no alert
  // shows such a button.
  bool tapAlertButton(const std::string& title) {
    ui::Window* window = ui::PointerRouter::windowWithAlert(app_->windows());
    if (!window) return false;
    for (const ui::OverlayButton& button : ui::shownAlertButtons(*window)) {
      if (button.title != title) continue;
      ui::PointerRouter(app_->windows(), 1).tap({button.frame.midX(), button.frame.midY()});
      settle(0.05);
      return true;
    }
    return false;
  }
  // Answers the app's notification prompt and the birth-year sheet.
  void answerPrompts() {
    auto& alerts = app_->window().system().alerts;
    for (std::size_t i = 0; i < alerts.size(); ++i) {
      if (alerts[i].title == "Enable Notifications for Zorb" && !alerts[i].dismissed) {
        app_->window().system().chooseAlertAction(i, "Don't Allow");
      }
    }
    for (ui::Window* window : app_->windows().windows()) {
      ui::WindowDriver hands(*window);
      if (ui::View* age = hands.find(ui::byId("age.continue")); age && hands.isHittable(*age)) hands.tap(*age);
    }
  }

  // "Continue with Google" on the sign-in screen, the Google sheet answered
  // by `user`, then the main screen with its composer.
  ::testing::AssertionResult signInWithGoogle(const std::string& user = "ann@example.com") {
    // The notification prompt may come first, over the sign-in screen.
    ui::View* google = nullptr;
    if (!waitUntil(
            [&] {
              answerPrompts();
              return (google = shown(ui::byId("login.google"))) != nullptr;
            },
            std::chrono::seconds(60))) {
      return ::testing::AssertionFailure() << "no \"Continue with Google\" on screen\n" << hands_->dump();
    }
    hands_->tap(*google);
    if (!waitUntil([&] { return !google_->attempts().empty(); })) {
      return ::testing::AssertionFailure() << "the Google sheet never opened";
    }
    google_->finish(google_->attempts().size() - 1, {.userID = user, .idToken = user, .description = user});
    bool authed = false;
    const bool reached = waitUntil(
        [&] {
          answerPrompts();
          const auto credentials = app_->session().credentials.value();
          authed = credentials && credentials->isAuthed();
          return authed && shown(ui::byId("textField"));
        },
        std::chrono::seconds(60));
    if (reached) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << (authed ? "signed in, but no composer on screen\n"
                                                          : "the sign-in never finished\n");
    if (ui::View* field = hands_->find(ui::byId("textField"))) failure << whatTakes(*field) << "\n";
    for (ui::Window* window : app_->windows().windows()) failure << ui::WindowDriver(*window).dump();
    return failure;
  }

  // What a touch on the first view `query` finds reaches, for a failure's message.
  std::string whatTakes(const ui::ViewQuery& query) {
    for (ui::Window* window : app_->windows().windows()) {
      if (ui::View* v = ui::WindowDriver(*window).find(query)) return whatTakes(*v);
    }
    return "no such view";
  }
  // What a touch at the centre of `view` reaches, with its ancestors.
  std::string whatTakes(const ui::View& view) {
    if (!view.window()) return whatTakes(view, {});
    const ui::Rect f = ui::WindowDriver(*view.window()).frameInWindow(view);
    return whatTakes(view, {f.midX(), f.midY()});
  }
  // The same for a touch at `centre`, in window coordinates (the centre of
  // the part of `view` that shows).
  std::string whatTakes(const ui::View& view, ui::Point centre) {
    std::string out = "a touch on " + view.className() + " \"" + view.accessibilityIdentifier() + "\" goes to";
    if (!view.window()) return out + " nothing: it is in no window";
    ui::WindowDriver hands(*view.window());
    if (!hands.isVisible(view)) out += " (it is not visible)";
    ui::View* taker = view.window()->hitTest(centre);
    for (ui::View* v = taker; v; v = v->superview()) {
      out += " < " + v->className();
      if (!v->accessibilityIdentifier().empty()) out += "#" + v->accessibilityIdentifier();
    }
    // What the view that takes it holds, to tell which one it is.
    if (taker) {
      for (ui::View* v : hands.findAll([](const ui::View& v) { return !v.accessibilityIdentifier().empty(); }, taker)) {
        out += "\n  it holds " + v->className() + "#" + v->accessibilityIdentifier();
        break;
      }
    }
    for (ui::View* c : hands.findAll([](const ui::View& v) { return dynamic_cast<const ui::Control*>(&v); }, &view)) {
      if (!static_cast<ui::Control*>(c)->isEnabled()) out += "\n  " + c->className() + " in it is disabled";
    }
    // The lowest view around it whose own hit test misses it.
    for (ui::View* v = const_cast<ui::View*>(&view); v; v = v->superview()) {
      ui::View* hit = v->hitTest(v->convertFrom(centre, nullptr));
      if (!hit || !hit->isDescendant(&view)) {
        out += "\n  its hit test misses in " + v->className() + (v->accessibilityIdentifier().empty() ? "" : "#" + v->accessibilityIdentifier()) +
               " (alpha " + std::to_string(v->alpha()) + (v->isHidden() ? ", hidden" : "") + ") : " +
               (hit ? hit->className() : std::string("nothing"));
        break;
      }
    }
    // The views around it whose bounds leave its centre out, or that take no touches.
    for (const ui::View* v = &view; v; v = v->superview()) {
      const ui::Rect a = hands.frameInWindow(*v);
      const bool outside =
          !(centre.x >= a.minX() && centre.x <= a.maxX() && centre.y >= a.minY() && centre.y <= a.maxY());
      if (outside || !v->isUserInteractionEnabled()) {
        out += "\n  " + v->className() + (v->accessibilityIdentifier().empty() ? "" : "#" + v->accessibilityIdentifier()) + " " +
               std::to_string(a.minX()) + "," + std::to_string(a.minY()) + " " + std::to_string(a.width()) + "x" +
               std::to_string(a.height()) + (outside ? " leaves it out" : " takes no touches");
      }
    }
    return out;
  }

  // Where the toolbar's views that hold a drag (the toolbar's swipe among
  // them) get no touch at their centre, though it shows: the toolbar's root
  // takes touches only in its controls' regions, so a drag held past them,
  // or under a view that takes the touch and draws nothing there, is held
  // where its touches never come. Empty when each gets its touch.
  std::string toolbarDragsLost() {
    return toolbarTouchesLost([](const ui::GestureRecognizer& g) { return dynamic_cast<const ui::PanGestureRecognizer*>(&g); });
  }
  // The same for the toolbar's views that take a tap.
  std::string toolbarTapsLost() {
    return toolbarTouchesLost([](const ui::GestureRecognizer& g) { return dynamic_cast<const ui::TapGestureRecognizer*>(&g); });
  }
  // Where the toolbar's views holding an enabled recognizer that `holds`
  // picks get no touch at their centre, though it shows.
  std::string toolbarTouchesLost(const std::function<bool(const ui::GestureRecognizer&)>& holds) {
    ui::Window& window = app_->window();
    ui::WindowDriver hands(window);
    ui::View* toolbar = hands.find(ui::byId("toolbarView"));
    if (!toolbar) return "no toolbar";
    auto takesTouches = [&holds](const ui::View& v) {
      return std::any_of(v.gestureRecognizers().begin(), v.gestureRecognizers().end(),
                         [&holds](const auto& g) { return g->isEnabled && holds(*g); });
    };
    std::string lost;
    for (ui::View* v : hands.findAll(takesTouches, toolbar)) {
      bool touchable = hands.isVisible(*v);
      for (const ui::View* a = v; a && touchable; a = a->superview()) touchable = a->isUserInteractionEnabled();
      const ui::Rect f = hands.frameInWindow(*v);
      const ui::Point c{f.midX(), f.midY()};
      // Its centre shows: inside the window and every scroll view around it.
      bool shows = touchable && f.width() >= 1 && f.height() >= 1 && window.bounds().contains(c);
      for (const ui::View* a = v->superview(); a && shows; a = a->superview()) {
        if (a->clipsToBounds() || dynamic_cast<const ui::ScrollView*>(a)) shows = hands.frameInWindow(*a).contains(c);
      }
      if (!shows) continue;
      ui::View* hit = window.hitTest(c);
      if (hit && (hit->isDescendant(v) || drawsOver(*hit, *v, c, hands))) continue;
      const ui::View* named = v;
      while (named->superview() && named->accessibilityIdentifier().empty()) named = named->superview();
      lost += "\n  " + v->className() + " in #" + named->accessibilityIdentifier() + " at " + std::to_string(int(c.x)) +
              "," + std::to_string(int(c.y)) + ": the touch goes to " + (hit ? hit->className() : std::string("nothing"));
    }
    return lost;
  }
  // Whether the branch holding `hit`, beside `v`, draws at `c` (a fill, a
  // border, or a leaf that draws): what it covers there is out of reach.
  static bool drawsOver(ui::View& hit, const ui::View& v, ui::Point c, const ui::WindowDriver& hands) {
    if (v.isDescendant(&hit)) return false;  // an ancestor of its kept the touch
    ui::View* branch = &hit;
    while (branch->superview() && !v.isDescendant(branch->superview())) branch = branch->superview();
    std::function<bool(const ui::View&)> draws = [&](const ui::View& x) {
      if (x.isHidden() || x.alpha() < 0.01) return false;
      const bool filled = (x.backgroundColor() && x.backgroundColor()->alpha() > 0.01) || x.layer().borderWidth > 0 ||
                          (x.subviews().empty() && x.className() != "View");
      if (filled && hands.frameInWindow(x).contains(c)) return true;
      return std::any_of(x.subviews().begin(), x.subviews().end(), [&](const auto& s) { return draws(*s); });
    };
    return draws(*branch);
  }

  void setLook(const Look& look) {
    app_->setLook(look.size, look.safeArea, look.traits);
    settle(0.5);
  }

  // The main loop's clock: real time, which a driver may skip ahead to
  // run the loop's delayed jobs without waiting for them.
  runtime::testing::SkippingClock loopClock_;
  runtime::MainLoop loop_{loopClock_};
  foundation::testing::TempFolder dir_;
  std::unique_ptr<foundation::AppHome> home_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<devbackend::DevBackend> backend_;
  std::unique_ptr<devbackend::DevWebServer> web_;
  std::unique_ptr<devbackend::LumoraFeedPeer> feed_;
  std::unique_ptr<devbackend::RealtimeVoicePeer> voicePeer_;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  std::filesystem::path flags_;
  ui::ManualTimeline clock_;
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google_ = std::make_shared<googlesignin::FakeGoogleSignIn>();
  std::FILE* log_ = nullptr;
  std::unique_ptr<ZorbApp> app_;
  std::unique_ptr<ui::WindowDriver> hands_;
};

}  // namespace zorb::root::testing
