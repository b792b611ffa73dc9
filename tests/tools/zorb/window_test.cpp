// `zorb window` run as a person uses it: the program in a window on a
// virtual X display, against the development backend it starts, driven by
// real pointer, wheel and key events (xdotool, through XTest) and looked at
// through the X server (the window's pixels) and the views' file the
// program keeps ($ZORB_WINDOW_TREE), which says where each view is.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/settings_portal.h"
#include "tools/devbackend/dev_web_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One view of the program's views file.
struct ShownView {
  std::string type;
  double x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  std::string id, label, text;
  // Whether a touch at its middle reaches it now.
  bool touchable = false;
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
};

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program's windows come and go while the test walks the screen's
// windows (a sheet closes between listing it and reading its name): an
// error about a window that has gone is not the test's fault, so it is
// passed over (the call reports failure) instead of ending the test
// program, as Xlib's own handler does. Other errors are said.
int passOverGoneWindows(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
  return 0;
}

std::vector<ShownView> readViews(const fs::path& file) {
  std::vector<ShownView> views;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto parts = splitTabs(line);
    if (parts.size() < 6) continue;
    ShownView v;
    v.type = parts[0];
    std::sscanf(parts[1].c_str(), "%lf,%lf,%lf,%lf", &v.x, &v.y, &v.width, &v.height);
    v.visible = parts[2] == "1";
    v.id = parts[3];
    v.label = parts[4];
    v.text = parts[5];
    v.touchable = parts.size() > 6 && parts[6] == "1";
    views.push_back(std::move(v));
  }
  return views;
}

// Runs a program to its end; its exit status.
int runProgram(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Xvfb on a display number of its own, big enough for the tablet's window.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1440x24", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    folder_ = fs::temp_directory_path() / ("zorb-window-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    tree_ = folder_ / "views.txt";
    XSetErrorHandler(passOverGoneWindows);
    x_ = XOpenDisplay(display_.name().c_str());
    ASSERT_NE(x_, nullptr);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program ended badly: " << status << "\n" << programLog();
    }
    if (x_) XCloseDisplay(x_);
    fs::remove_all(folder_);
  }

  // Starts `zorb window ARGS` (with `more` in its environment) and waits
  // for its window's first frame.
  void start(std::vector<std::string> args = {}, std::vector<std::string> more = {}) {
    std::vector<std::string> all = {ZORB_PROGRAM, "window"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"DISPLAY=" + display_.name(), "ZORB_HOME=" + (folder_ / "home").string(),
                                    "ZORB_WINDOW_TREE=" + tree_.string(), "PATH=/usr/bin:/bin", "TZ=UTC",
                                    "HOME=" + folder_.string(), "GDK_SCALE=1", "NO_AT_BRIDGE=1"};
    env.insert(env.end(), more.begin(), more.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder_ / "program.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(waitFor([&] { return !readViews(tree_).empty(); }, 60s)) << programLog();
    window_ = findWindow();
    ASSERT_NE(window_, 0u);
  }

  std::string programLog() const {
    std::ifstream in(folder_ / "program.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Asks `done` every 50 ms until it holds or `limit` passes.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      int status = 0;
      if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        ADD_FAILURE() << "the program ended ("
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "status " + std::to_string(WEXITSTATUS(status)))
                      << "): " << programLog();
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }

  std::vector<ShownView> views() const { return readViews(tree_); }

  // The frames the window has drawn, as its views file says (its first
  // line); none before the first.
  std::optional<long> framesDrawn() const {
    std::ifstream in(tree_);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto parts = splitTabs(line);
    if (parts.size() != 2 || parts[0] != "Frames") return std::nullopt;
    return std::stol(parts[1]);
  }
  // The display scale the app's views are told, as the views file says
  // (its second line); none before the first frame.
  std::optional<double> viewsScale() const {
    std::ifstream in(tree_);
    std::string line;
    while (std::getline(in, line)) {
      const auto parts = splitTabs(line);
      if (parts.size() == 2 && parts[0] == "Scale") return std::stod(parts[1]);
    }
    return std::nullopt;
  }
  // Whether the window comes to rest within `limit`: a whole second in
  // which it draws no frame (nothing animates, polls or asks for frames).
  bool restsForASecond(std::chrono::milliseconds limit) {
    std::optional<long> seen;
    auto since = std::chrono::steady_clock::now();
    return waitFor(
        [&] {
          const std::optional<long> now = framesDrawn();
          if (!now || now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
            return false;
          }
          return std::chrono::steady_clock::now() - since >= 1s;
        },
        limit);
  }

  // The first visible view matching `match` whose middle is inside the
  // window: a person clicks only what the window shows (a view sliding in
  // may still sit left of the window's edge).
  std::optional<ShownView> find(const std::function<bool(const ShownView&)>& match) const {
    const std::vector<ShownView> shown = views();
    auto window = std::find_if(shown.begin(), shown.end(), [](const ShownView& v) { return v.type == "Window"; });
    auto inWindow = [&](const ShownView& v) {
      if (window == shown.end()) return true;
      return v.midX() >= window->x && v.midX() < window->x + window->width && v.midY() >= window->y &&
             v.midY() < window->y + window->height;
    };
    for (const ShownView& v : shown) {
      if (v.visible && inWindow(v) && match(v)) return v;
    }
    return std::nullopt;
  }
  std::optional<ShownView> waitForView(const std::function<bool(const ShownView&)>& match,
                                       std::chrono::milliseconds limit = 30s) {
    std::optional<ShownView> found;
    waitFor([&] { return (found = find(match)).has_value(); }, limit);
    return found;
  }
  static std::function<bool(const ShownView&)> labelled(std::string name) {
    return [name](const ShownView& v) { return v.label == name || v.text == name; };
  }

  unsigned long findWindow() {
    unsigned long found = 0;
    waitFor(
        [&] {
          Window root, parent;
          Window* children = nullptr;
          unsigned n = 0;
          XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n);
          for (unsigned i = 0; i < n; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(x_, children[i], &name) && name && std::string(name) == "Zorb" &&
                XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable) {
              found = children[i];
            }
            if (name) XFree(name);
          }
          if (children) XFree(children);
          return found != 0;
        },
        30s);
    return found;
  }

  // The shown top-level window named `name` (a sheet over the app's), and
  // where it is on the screen; none when none shows.
  struct XPlace {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<XPlace> shownWindow(const std::string& name) {
    std::optional<XPlace> found;
    Window root, parent, child;
    Window* children = nullptr;
    unsigned n = 0;
    XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n && !found; ++i) {
      char* title = nullptr;
      XWindowAttributes a;
      if (XFetchName(x_, children[i], &title) && title && name == title && XGetWindowAttributes(x_, children[i], &a) &&
          a.map_state == IsViewable) {
        XPlace place{children[i], 0, 0, a.width, a.height};
        XTranslateCoordinates(x_, children[i], DefaultRootWindow(x_), 0, 0, &place.x, &place.y, &child);
        found = place;
      }
      if (title) XFree(title);
    }
    if (children) XFree(children);
    return found;
  }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(runProgram(args, {"DISPLAY=" + display_.name()}), 0) << args[1];
  }
  // The view `match` finds once it takes touches and has come to rest: a
  // view may show before it takes touches (while its screen comes in), and
  // one sliding in is not yet where it will be. At rest: the same frame in
  // two frames drawn after it was first seen there, or in every look for
  // half a second while nothing was drawn (the window draws only while
  // something changes).
  std::optional<ShownView> waitForReady(const std::function<bool(const ShownView&)>& match,
                                        std::chrono::milliseconds limit = 30s) {
    std::optional<ShownView> seen;
    std::string seenFile;
    int framesSince = 0;
    auto since = std::chrono::steady_clock::now();
    std::optional<ShownView> ready;
    waitFor(
        [&] {
          const std::string file = fileText(tree_);
          auto now = find([&](const ShownView& v) { return v.touchable && match(v); });
          const bool same = now && seen && now->x == seen->x && now->y == seen->y && now->width == seen->width &&
                            now->height == seen->height;
          if (!same) {
            since = std::chrono::steady_clock::now();
            framesSince = 0;
          } else if (file != seenFile) {
            ++framesSince;
          }
          seen = now;
          seenFile = file;
          if (same && (framesSince >= 2 || std::chrono::steady_clock::now() - since >= 500ms)) ready = now;
          return ready.has_value();
        },
        limit);
    return ready;
  }
  // Clicks the view `match` finds once, when it is ready for it.
  bool clickWhenReady(const std::function<bool(const ShownView&)>& match, std::chrono::milliseconds limit = 30s) {
    auto v = waitForReady(match, limit);
    if (!v) return false;
    click(*v);
    return true;
  }
  // Clicks the view `match` finds once, when it is ready for it, and waits
  // for `done` to hold: one click, as a person gives (a second could undo
  // the first, on a toggle).
  bool clickUntil(const std::function<bool(const ShownView&)>& match, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = 30s) {
    return clickWhenReady(match, limit) && waitFor(done, limit);
  }
  // A click at the centre of `v` (the window sits at the screen's origin).
  void click(const ShownView& v) { click(v.midX(), v.midY()); }
  void click(double x, double y) {
    xdotool({"mousemove", "--sync", std::to_string(static_cast<int>(x)), std::to_string(static_cast<int>(y)),
             "click", "1"});
  }
  void drag(double fromX, double fromY, double toX, double toY) {
    xdotool({"mousemove", "--sync", std::to_string(static_cast<int>(fromX)), std::to_string(static_cast<int>(fromY)),
             "mousedown", "1"});
    for (int i = 1; i <= 10; ++i) {
      const double x = fromX + (toX - fromX) * i / 10;
      const double y = fromY + (toY - fromY) * i / 10;
      xdotool({"mousemove", "--sync", std::to_string(static_cast<int>(x)), std::to_string(static_cast<int>(y))});
    }
    xdotool({"mouseup", "1"});
  }

  // The window's pixels as the X server has them.
  struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  };
  Shot screenshot() {
    XWindowAttributes a;
    XGetWindowAttributes(x_, window_, &a);
    Shot shot;
    shot.width = a.width;
    shot.height = a.height;
    XImage* image = XGetImage(x_, window_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return {};
    shot.rgb.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) shot.rgb[static_cast<std::size_t>(y) * a.width + x] = XGetPixel(image, x, y) & 0xffffff;
    }
    XDestroyImage(image);
    return shot;
  }
  // The share of the pixels in `v`'s frame that differ from the colour at
  // its top-left corner: text drawn there has ink.
  static double ink(const Shot& shot, const ShownView& v) {
    const int x0 = std::max(0, static_cast<int>(v.x)), y0 = std::max(0, static_cast<int>(v.y));
    const int x1 = std::min(shot.width, static_cast<int>(v.x + v.width));
    const int y1 = std::min(shot.height, static_cast<int>(v.y + v.height));
    if (x1 <= x0 || y1 <= y0) return 0;
    const std::uint32_t paper = shot.at(x0, y0);
    long inked = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) inked += shot.at(x, y) != paper;
    }
    return static_cast<double>(inked) / ((x1 - x0) * (y1 - y0));
  }

  // The X clipboard's text as another program reads it (a window of this
  // connection asks its owner); none when nobody holds it or it has no text.
  std::optional<std::string> clipboardText() {
    const Atom clipboard = XInternAtom(x_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    const Atom into = XInternAtom(x_, "ZORB_TEST_PASTE", False);
    const Window reader = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(x_, clipboard, utf8, into, reader, CurrentTime);
    XFlush(x_);
    std::optional<std::string> text;
    XEvent event;
    const auto end = std::chrono::steady_clock::now() + 5s;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < end) {
      if (!XCheckTypedWindowEvent(x_, reader, SelectionNotify, &event)) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      answered = true;
      if (event.xselection.property == None) break;
      Atom type;
      int format;
      unsigned long count, left;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(x_, reader, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &left,
                             &data) == Success &&
          data) {
        text = std::string(reinterpret_cast<char*>(data), count);
      }
      if (data) XFree(data);
    }
    XDestroyWindow(x_, reader);
    return text;
  }

  XServer display_;
  fs::path folder_;
  fs::path tree_;
  ::Display* x_ = nullptr;
  unsigned long window_ = 0;
  pid_t pid_ = -1;
};

}  // namespace

namespace {

bool isComposer(const ShownView& v) { return v.type.find("ResizableTextView") != std::string::npos; }

// The reply of the development backend to `prompt`.
std::function<bool(const ShownView&)> replyTo(const std::string& prompt) {
  return [said = "Hello! You said: " + prompt](const ShownView& v) { return v.text == said; };
}

class WindowJobTest : public WindowTest {
 protected:
  // The notifications question the app asks at its first start.
  void declineNotifications() {
    ASSERT_TRUE(waitForView(labelled("Don't Allow"))) << "no notifications alert";
    ASSERT_TRUE(clickUntil(labelled("Don't Allow"), [&] { return !find(labelled("Don't Allow")); }));
  }

  // Clicks the composer, types `prompt` and presses Return.
  void send(const std::string& prompt) {
    ASSERT_TRUE(clickWhenReady(isComposer)) << "no composer";
    xdotool({"type", "--delay", "10", prompt});
    ASSERT_TRUE(waitForView([&](const ShownView& v) { return isComposer(v) && v.text == prompt; }, 10s))
        << "the typing did not reach the composer: " << programLog();
    xdotool({"key", "Return"});
  }

  // A new account confirms the person's age before its first turn.
  void confirmAgeIfAsked() {
    if (!waitForView(labelled("Confirm your age to continue"), 10s)) return;
    ASSERT_TRUE(clickWhenReady(labelled("2000")));
    ASSERT_TRUE(clickUntil(labelled("Continue"), [&] { return !find(labelled("Confirm your age to continue")); }));
  }
};

TEST_F(WindowJobTest, APromptTypedAndSentShowsItsReplyInTheWindow) {
  start();
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("Hello window");
  confirmAgeIfAsked();
  auto reply = waitForView(replyTo("Hello window"), 60s);
  ASSERT_TRUE(reply) << "no reply";
  // The composer emptied with the send: Return sent rather than broke the line.
  EXPECT_TRUE(waitForView([](const ShownView& v) { return isComposer(v) && v.text.empty(); }, 10s));

  // What the X server shows: the phone's size, and the reply's text inked
  // where the reply's view is (and not in the empty space under it).
  Shot shot = screenshot();
  EXPECT_EQ(shot.width, 390);
  EXPECT_EQ(shot.height, 844);
  // A point is a pixel here, and the app's views are told so (not a
  // phone's three), so that their pictures are prepared at that size.
  EXPECT_EQ(viewsScale(), 1.0);
  EXPECT_GT(ink(shot, *reply), 0.03) << "the reply's frame shows no text";
  ShownView below = *reply;
  below.y += 200;
  EXPECT_LT(ink(shot, below), 0.01) << "ink where nothing is";
}

TEST_F(WindowJobTest, ASignedInPersonUsesTheMenusTabsAndSidebarAndTheWindowBecomesATablet) {
  start({}, {"ZORB_GOOGLE_ID_TOKEN=window-person@example.com"});
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Continue with Google"), [&] { return find(isComposer).has_value(); }))
      << programLog();
  send("first question");
  confirmAgeIfAsked();
  ASSERT_TRUE(waitForView(replyTo("first question"), 60s)) << "no reply";

  // The composer's model menu: a click on its "Fast" row picks that mode.
  auto menuShown = [&] { return find(labelled("Expert")).has_value(); };
  ASSERT_TRUE(clickUntil(labelled("Auto"), menuShown)) << "no model menu";
  auto fastRow = [](const ShownView& v) { return v.type == "Label" && v.text == "Fast" && v.y < 700; };
  ASSERT_TRUE(clickUntil(fastRow, [&] { return !menuShown(); }));
  EXPECT_TRUE(waitForView([](const ShownView& v) { return v.type == "Label" && v.text == "Fast" && v.y > 700; }, 10s))
      << "the mode did not change";

  // The top bar's tabs, by clicks.
  // Each page is clicked for once the one before has come to rest in the
  // window, as a person waits to see it.
  ASSERT_TRUE(clickWhenReady(labelled("Lumora")));
  EXPECT_TRUE(waitForView([](const ShownView& v) { return v.id == "lumoraFeed" && std::abs(v.x) < 1; }, 10s))
      << "no image feed";
  ASSERT_TRUE(clickWhenReady(labelled("Ask")));
  ASSERT_TRUE(waitForView(replyTo("first question"), 10s)) << "the chat did not come back";

  // The sidebar: opened by a click on its button and by a swipe from the
  // left edge; the conversation picked there shows.
  // Shown: more than a sliver of it in the window.
  // (Read from all views: a sidebar sliding out is still shown while its
  // middle has left the window.)
  auto sidebarShown = [&] {
    const auto shown = views();
    return std::any_of(shown.begin(), shown.end(),
                       [](const ShownView& v) { return v.visible && v.id == "sidebar" && v.x + v.width > 1; });
  };
  auto listed = [](const ShownView& v) { return v.text == "first question" && v.type == "Label" && v.x < 280; };
  ASSERT_TRUE(clickUntil(labelled("Open sidebar"), [&] { return find(listed).has_value(); }))
      << "the sidebar does not list the conversation";
  ASSERT_TRUE(clickUntil(labelled("Dismiss sidebar"), [&] { return !sidebarShown(); }));
  // A swipe from the left edge opens it again.
  drag(4, 420, 300, 420);
  // Open: the sidebar has come to rest at the window's left edge.
  auto sidebarOpen = [&] {
    return find([](const ShownView& v) { return v.id == "sidebar" && std::abs(v.x) < 1; }).has_value();
  };
  ASSERT_TRUE(waitFor([&] { return sidebarOpen() && find(listed).has_value(); }, 10s))
      << "the swipe did not open the sidebar";
  ASSERT_TRUE(clickUntil(listed, [&] { return !sidebarShown(); })) << "picking the conversation kept the sidebar";
  EXPECT_TRUE(waitForView(replyTo("first question"), 10s));

  // The window resized to a tablet's: the app's window takes the size.
  xdotool({"windowsize", std::to_string(window_), "1024", "1366"});
  EXPECT_TRUE(waitForView([](const ShownView& v) { return v.type == "Window" && v.width == 1024 && v.height == 1366; },
                          10s));
  Shot shot = screenshot();
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 1366);
}

TEST_F(WindowJobTest, AReplysCopyButtonPutsItOnTheDesktopsClipboard) {
  start();
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("copy me");
  confirmAgeIfAsked();
  auto reply = waitForView(replyTo("copy me"), 60s);
  ASSERT_TRUE(reply) << "no reply";
  // The Copy button under the reply, clicked: another program on the
  // display reads the reply's text (as the reply's markdown).
  auto copy = [&](const ShownView& v) { return v.label == "Copy Text" && v.y > reply->y; };
  auto copied = [&] {
    std::string text = clipboardText().value_or("");
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text.starts_with("Hello") && text.ends_with("You said: copy me");
  };
  ASSERT_TRUE(clickUntil(copy, copied))
      << "the clipboard holds " << clipboardText().value_or("nothing") << "\n" << programLog();
}

// The sign-in screen's ways, each in the sheet the desktop shows for it.
class WindowSignInTest : public WindowJobTest {
 protected:
  // The screen's first question answered, its buttons ready.
  void onSignInScreen() {
    start();
    declineNotifications();
  }
  // Clicks `button` and waits for the sheet titled `title`, focused.
  void openSheet(const std::string& button, const std::string& title) {
    ASSERT_TRUE(clickUntil(labelled(button), [&] { return shownWindow(title).has_value(); }))
        << "no sheet " << title << " for " << button << "\n" << programLog();
    // Focused by its id: xdotool's own search of the display's tree fails
    // when another window goes during it.
    const auto sheet = shownWindow(title);
    ASSERT_TRUE(sheet) << "the sheet " << title << " went";
    xdotool({"windowfocus", "--sync", std::to_string(sheet->window)});
  }
  // The web sheet's page, once it shows its form's text: the sheet
  // focused, a click on the page's empty middle, Tab to its address field,
  // the address typed, the form sent by Return.
  void signInOnThePage(const std::string& address) {
    ASSERT_TRUE(waitForPage()) << "the sign-in page did not show";
    const auto sheet = shownWindow("Sign in");
    ASSERT_TRUE(sheet);
    xdotool({"windowfocus", "--sync", std::to_string(sheet->window)});
    click(sheet->x + sheet->width / 2, sheet->y + sheet->height / 2);
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "10", address});
    xdotool({"key", "Return"});
  }
  // Whether the web sheet shows its page's text under its bar: dark ink on
  // the page's white (the bar and an empty sheet are grey).
  bool pageShown() {
    auto sheet = shownWindow("Sign in");
    if (!sheet || sheet->width < 300) return false;
    XImage* image = XGetImage(x_, sheet->window, 0, 50, 300, 50, AllPlanes, ZPixmap);
    if (!image) return false;
    int white = 0, dark = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 300; ++x) {
        const unsigned long c = XGetPixel(image, x, y);
        const int light = static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff)) / 3;
        white += light == 255;
        dark += light < 100;
      }
    }
    XDestroyImage(image);
    return white > 5000 && dark > 30;
  }
  // The page shown, and still shown a moment later: its view settled.
  bool waitForPage() {
    auto since = std::chrono::steady_clock::now();
    bool was = false;
    return waitFor(
        [&] {
          const bool now = pageShown();
          if (now && !was) since = std::chrono::steady_clock::now();
          was = now;
          return now && std::chrono::steady_clock::now() - since >= 300ms;
        },
        30s);
  }
  // Signed in: the main screen's composer is ready (no Skip was given).
  void expectSignedIn() {
    EXPECT_TRUE(waitForReady(isComposer, 30s)) << "the main screen did not come\n" << programLog();
  }
};

TEST_F(WindowSignInTest, EverySheetClosedLeavesTheSignInScreenAndVaneThenSignsInOnItsPage) {
  onSignInScreen();
  // Apple's and Google's sheets, closed by Escape; the e-mail page's, by
  // its Cancel button: each time the screen's buttons take clicks again.
  openSheet("Continue with Apple", "Sign in with Apple");
  xdotool({"key", "Escape"});
  ASSERT_TRUE(waitFor([&] { return !shownWindow("Sign in with Apple"); }, 10s));
  openSheet("Continue with Google", "Sign in with Google");
  xdotool({"key", "Escape"});
  ASSERT_TRUE(waitFor([&] { return !shownWindow("Sign in with Google"); }, 10s));
  ASSERT_TRUE(clickUntil(labelled("Other options"), [&] { return find(labelled("Continue with Email")).has_value(); }));
  openSheet("Continue with Email", "Sign in");
  ASSERT_TRUE(waitForPage()) << "the sign-in page did not show";
  const auto sheet = shownWindow("Sign in");
  ASSERT_TRUE(sheet);
  click(sheet->x + 30, sheet->y + 20);  // "Cancel", left in the sheet's bar
  ASSERT_TRUE(waitFor([&] { return !shownWindow("Sign in"); }, 10s));
  EXPECT_FALSE(find(isComposer)) << "a closed sheet signed in";

  // Vane's way is the accounts site's page in the same sheet.
  openSheet("Continue with Vane", "Sign in");
  signInOnThePage("vane-person@example.com");
  EXPECT_TRUE(waitFor([&] { return !shownWindow("Sign in"); }, 30s));
  expectSignedIn();
}

TEST_F(WindowSignInTest, AnAppleIdTypedInItsSheetSignsIn) {
  onSignInScreen();
  openSheet("Continue with Apple", "Sign in with Apple");
  xdotool({"type", "--delay", "10", "apple-person@example.com"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitFor([&] { return !shownWindow("Sign in with Apple"); }, 10s));
  expectSignedIn();
}

TEST_F(WindowSignInTest, AnEmailSignInAskingForASecondFactorTakesTheCodeTypedInTheWindow) {
  onSignInScreen();
  ASSERT_TRUE(clickUntil(labelled("Other options"), [&] { return find(labelled("Continue with Email")).has_value(); }));
  openSheet("Continue with Email", "Sign in");
  signInOnThePage("mail-person+mfa@example.com");
  // The second factor: a device picked, the development backend's
  // one-time password typed, Verify.
  auto device = [](const ShownView& v) { return v.id.starts_with("mfa.device."); };
  auto codeField = [](const ShownView& v) { return v.id == "mfa.code"; };
  ASSERT_TRUE(clickUntil(device, [&] { return find(codeField).has_value(); }, 30s))
      << "no second-factor device\n" << programLog();
  ASSERT_TRUE(clickWhenReady(codeField));
  xdotool({"type", "--delay", "10", "246810"});
  ASSERT_TRUE(waitForView([](const ShownView& v) { return v.text == "246810"; }, 10s))
      << "the code did not reach its field";
  ASSERT_TRUE(clickWhenReady([](const ShownView& v) { return v.id == "action.Verify"; }));
  expectSignedIn();
}

// A browser of the test's own, the default for web links in the program's
// XDG folders: it writes each link it is started with to `record`.
void registerBrowser(const fs::path& folder, const fs::path& record) {
  const fs::path program = folder / "record-link";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  fs::create_directories(folder / "data" / "applications");
  fs::create_directories(folder / "config");
  std::ofstream(folder / "data" / "applications" / "zorb-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Browser\nNoDisplay=true\nExec=" << program.string()
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  std::ofstream(folder / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=zorb-test-browser.desktop\n"
      << "x-scheme-handler/https=zorb-test-browser.desktop\n";
}

TEST_F(WindowJobTest, ALinkInAReplyOpensInTheDesktopsBrowser) {
  const fs::path record = folder_ / "opened-links";
  registerBrowser(folder_, record);
  start({}, {"XDG_DATA_HOME=" + (folder_ / "data").string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string()});
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("[go](https://example.com/go)");
  confirmAgeIfAsked();
  auto reply = waitForReady([](const ShownView& v) { return v.text == "Hello! You said: go"; }, 60s);
  ASSERT_TRUE(reply) << "no reply";
  // The link is the reply's last word: a click a little left of the
  // rightmost ink on the reply's line.
  auto rightmostInk = [&] {
    Shot shot = screenshot();
    const int y0 = std::max(0, static_cast<int>(reply->y)), y1 = std::min(shot.height, static_cast<int>(reply->y + reply->height));
    const int x0 = std::max(0, static_cast<int>(reply->x)), x1 = std::min(shot.width, static_cast<int>(reply->x + reply->width));
    int right = -1;
    if (y1 <= y0 || x1 <= x0) return right;
    const std::uint32_t paper = shot.at(x0, y0);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (shot.at(x, y) != paper) right = std::max(right, x);
      }
    }
    return right;
  };
  const int right = rightmostInk();
  ASSERT_GT(right, 0) << "the reply shows no text";
  auto opened = [&] {
    std::ifstream in(record);
    std::string line;
    return std::getline(in, line) && line == "https://example.com/go";
  };
  click(right - 5, reply->midY());
  EXPECT_TRUE(waitFor(opened, 20s)) << programLog();
}

TEST_F(WindowJobTest, WithoutDarkOrLightTheWindowFollowsTheDesktopsSetting) {
  using zorb::desktop::testing::SettingsPortal;
  SettingsPortal portal(1, SettingsPortal::Bus::ownPrivate);  // prefers dark
  ASSERT_TRUE(portal.ready()) << "the settings portal did not start";
  start({}, {"DBUS_SESSION_BUS_ADDRESS=" + portal.address()});
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  // The chat's background at its left edge, halfway down: its brightness.
  auto brightness = [&] {
    const Shot shot = screenshot();
    if (shot.rgb.empty()) return -1;
    const std::uint32_t c = shot.at(2, shot.height / 2);
    return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff)) / 3;
  };
  EXPECT_TRUE(waitFor([&] { return brightness() >= 0 && brightness() < 80; }, 10s))
      << "not the dark look: " << brightness();
  portal.change(2);  // the desktop switched to light
  EXPECT_TRUE(waitFor([&] { return brightness() > 170; }, 10s)) << "not the light look: " << brightness();
}

TEST_F(WindowJobTest, TheWheelScrollsALongReply) {
  start();
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("tell me a long story");
  confirmAgeIfAsked();
  auto paragraph = [](const ShownView& v) { return v.text.find("Paragraph 1 goes on") == 0; };
  auto first = waitForView(paragraph, 60s);
  ASSERT_TRUE(first) << "no long reply";
  // Turns of the wheel over the transcript drag its content up (and it
  // decelerates after): the reply's top moves up by more than the turns.
  // (The pointer moves there once: xdotool's --sync waits out 15 s for a
  // move to where it already is.)
  const auto until = std::chrono::steady_clock::now() + 60s;
  std::optional<ShownView> moved;
  xdotool({"mousemove", "--sync", "195", "400"});
  while (!moved && std::chrono::steady_clock::now() < until) {
    xdotool({"click", "--repeat", "5", "--delay", "30", "5"});
    waitFor(
        [&] {
          for (const ShownView& v : views()) {
            if (paragraph(v) && v.y < first->y - 150) moved = v;
          }
          return moved.has_value();
        },
        2s);
  }
  ASSERT_TRUE(moved) << "the wheel did not scroll the transcript";
  // And back: wheel up returns towards the top.
  const double scrolled = moved->y;
  xdotool({"click", "--repeat", "5", "--delay", "30", "4"});
  EXPECT_TRUE(waitFor(
      [&] {
        for (const ShownView& v : views()) {
          if (paragraph(v) && v.y > scrolled + 100) return true;
        }
        return false;
      },
      10s));
}

// A reply holding an artifact card (a drawing, a paper) animates while it
// streams and comes to rest once shown: then the window draws nothing, as
// before the reply, and each card's type and title show.
TEST_F(WindowJobTest, TheWindowDrawsNothingOnceAnArtifactReplyHasSettled) {
  start();
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  EXPECT_TRUE(restsForASecond(20s)) << "the window draws at rest before any reply";
  struct Case {
    const char* prompt;
    const char* type;
  };
  bool asked = false;
  for (const Case& c : {Case{"Make a drawing please", "image/svg+xml"}, Case{"Show me the paper please", "text/latex"}}) {
    SCOPED_TRACE(c.prompt);
    send(c.prompt);
    if (!asked) confirmAgeIfAsked();
    asked = true;
    ASSERT_TRUE(waitForView(labelled(c.type), 60s)) << "no finished artifact card";
    const std::optional<long> before = framesDrawn();
    EXPECT_TRUE(restsForASecond(20s)) << "the window keeps drawing after the reply: "
                                      << (framesDrawn().value_or(0) - before.value_or(0)) << " frames in 20 s";
  }
}

// The chart page of the artifact-content origin, of the test's own: a
// magenta page that answers the configuration the app posts to it on the
// chart's handler.
constexpr const char* kChartPage = R"page(<!DOCTYPE html><html><head><title>Sales chart</title></head>
<body style="margin:0;height:100%;background:rgb(255,0,200)"><h1>Q1 Q2 Q3</h1><script>
window.addEventListener('message', () =>
  window.webkit.messageHandlers.chartHandler.postMessage({type: 'on_load'}));
</script></body></html>)page";

bool isMagenta(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  return r > 230 && g < 40 && b > 170 && b < 230;
}

TEST_F(WindowJobTest, AChartsPageRunsInTheWindowAtItsViewAndMovesWithTheTranscript) {
  zorb::devbackend::DevWebServer charts;
  charts.route("/chartjs", [](const auto&) { return zorb::devbackend::DevWebServer::Response{200, "text/html", kChartPage}; });
  ASSERT_TRUE(charts.start());
  // The share of the pixels of rows `y0` to `y1` across `v` that are the
  // page's magenta.
  auto magentaShare = [](const Shot& shot, const ShownView& v, int y0, int y1) {
    const int x0 = std::max(0, static_cast<int>(v.x) + 4);
    const int x1 = std::min(shot.width, static_cast<int>(v.x + v.width) - 4);
    y0 = std::max(0, y0);
    y1 = std::min(shot.height, y1);
    if (x1 <= x0 || y1 <= y0) return 0.0;
    long hits = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) hits += isMagenta(shot.at(x, y));
    }
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
  };
  start({}, {"ZORB_ARTIFACT_CONTENT_ORIGIN=" + charts.baseURL(),
             R"(ZORB_WINDOW_FLAGS={"feature_gates": {"ios_display_chartjs_charts": true}})"});
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("a long chart");
  confirmAgeIfAsked();

  // The chart's page, loaded and shown: its pixels fill the chart's frame
  // in the window (the app's own drawing there is a grey box), and it
  // answered the configuration the app posted to it.
  auto isPage = [](const ShownView& v) { return v.type == "MarkdownWebView" && v.height > 200; };
  auto page = waitForView(isPage, 60s);
  ASSERT_TRUE(page) << "no chart" << programLog();
  auto shownAt = [&](const ShownView& v) {
    const Shot shot = screenshot();
    return magentaShare(shot, v, static_cast<int>(v.y) + 60, static_cast<int>(std::min(v.y + v.height, 700.0))) > 0.9;
  };
  ASSERT_TRUE(waitFor([&] { return (page = find(isPage)) && shownAt(*page); }, 30s))
      << "the page is not on screen at its view\n" << programLog();
  EXPECT_TRUE(waitFor([&] { return programLog().find("Chart iframe loaded") != std::string::npos; }, 10s))
      << programLog();

  // The page's view as the views file has it, also once scrolled out of
  // the window (find() looks only inside it).
  auto pageView = [&]() -> std::optional<ShownView> {
    for (const ShownView& v : views()) {
      if (isPage(v)) return v;
    }
    return std::nullopt;
  };
  // Where the page's view comes to rest once `moved` holds of it: the same
  // frame for half a second over three frames drawn (the reply still
  // streams in below it), or for a second in which nothing was drawn. The
  // wheel's finger and the glide after it move the transcript in every
  // frame until then.
  auto restingPage = [&](const std::function<bool(const ShownView&)>& moved) -> std::optional<ShownView> {
    std::optional<ShownView> seen, rest;
    std::optional<long> firstFrame;
    auto since = std::chrono::steady_clock::now();
    waitFor([&] {
      const std::optional<long> frames = framesDrawn();
      const std::optional<ShownView> now = pageView();
      if (!now || !moved(*now) || !seen || now->y != seen->y) {
        seen = now;
        firstFrame = frames;
        since = std::chrono::steady_clock::now();
        return false;
      }
      const auto still = std::chrono::steady_clock::now() - since;
      const long drawn = frames.value_or(0) - firstFrame.value_or(0);
      if ((still >= 500ms && drawn >= 3) || (still >= 1s && drawn == 0)) rest = now;
      return rest.has_value();
    }, 30s);
    return rest;
  };
  // Whether the window shows the page over the part of `now` inside the
  // transcript (below the top bar, above the composer), and none of it over
  // the part of `was` that `now` leaves.
  auto followed = [&](const ShownView& now, const ShownView& was) {
    const Shot shot = screenshot();
    const int top = static_cast<int>(std::max(now.y, 100.0)) + 10;
    const int bottom = static_cast<int>(std::min(now.y + now.height, 700.0)) - 10;
    const bool up = now.y < was.y;
    const int leftTop = static_cast<int>(std::max(up ? now.y + now.height : was.y, 100.0)) + 10;
    const int leftBottom = static_cast<int>(std::min(up ? was.y + was.height : now.y, 700.0)) - 10;
    return (bottom - top < 20 || magentaShare(shot, now, top, bottom) > 0.9) &&
           (leftBottom - leftTop < 20 || magentaShare(shot, was, leftTop, leftBottom) < 0.05);
  };

  // The wheel over the page scrolls the transcript, and the page goes with
  // its view: on screen where its view comes to rest, gone from where it
  // was. The wheel turns once the reply reaches well below the window:
  // until then the transcript's end is within the wheel's reach (four turns
  // drag it 192 points and it glides on from the finger's last speed, some
  // 370 points at the wheel's pace, and several times that on a busy
  // machine, when a late step makes the next one look fast), and a drag
  // past the end springs back as the reply grows.
  ASSERT_TRUE(waitFor([&] {
    for (const ShownView& v : views()) {
      if (v.text.starts_with("Paragraph 1 goes on") && v.y + v.height > 844 + 1200) return true;
    }
    return false;
  }, 60s)) << "the reply did not grow below the window";
  ASSERT_TRUE(page = find(isPage));
  const ShownView before = *page;
  xdotool({"mousemove", "--sync", std::to_string(static_cast<int>(before.midX())),
           std::to_string(static_cast<int>(before.y + 80)), "click", "--repeat", "4", "--delay", "30", "5"});
  const std::optional<ShownView> down = restingPage([&](const ShownView& v) { return v.y < before.y - 120; });
  ASSERT_TRUE(down) << "the wheel over the page did not scroll the transcript, or it did not come to rest: at "
                    << pageView().value_or(ShownView{}).y << " from " << before.y;
  EXPECT_TRUE(waitFor([&] { return followed(*down, before); }, 10s))
      << "the page did not follow its view: at " << down->y << " from " << before.y;

  // And back: turns of the wheel up, ten at a time, until the transcript
  // rests at its top (at or above where it started), and the page shows at
  // its view again (also when the glide took it out of sight). The pointer
  // stays where it is: xdotool's --sync would wait out 15 s for a move to
  // where it already is.
  std::optional<ShownView> back = down;
  for (int i = 0; i < 6 && back && back->y < before.y; ++i) {
    const double from = back->y;
    xdotool({"click", "--repeat", "10", "--delay", "30", "4"});
    back = restingPage([&](const ShownView& v) { return v.y > from; });
  }
  ASSERT_TRUE(back && back->y >= before.y)
      << "the wheel did not bring the transcript back to its top, or it did not come to rest: at "
      << pageView().value_or(ShownView{}).y << " from " << down->y;
  EXPECT_TRUE(waitFor([&] { return followed(*back, *down); }, 10s))
      << "the page did not follow its view back: at " << back->y << " from " << down->y;
}

TEST_F(WindowJobTest, AChartsPageTakesTheRoundedCornersOfItsPictureInTheTranscript) {
  zorb::devbackend::DevWebServer charts;
  charts.route("/chartjs", [](const auto&) { return zorb::devbackend::DevWebServer::Response{200, "text/html", kChartPage}; });
  ASSERT_TRUE(charts.start());
  start({}, {"ZORB_ARTIFACT_CONTENT_ORIGIN=" + charts.baseURL(),
             R"(ZORB_WINDOW_FLAGS={"feature_gates": {"ios_display_chartjs_charts": true}})"});
  declineNotifications();
  ASSERT_TRUE(clickUntil(labelled("Skip"), [&] { return find(isComposer).has_value(); })) << programLog();
  send("a long chart");
  confirmAgeIfAsked();
  auto isPage = [](const ShownView& v) { return v.type == "MarkdownWebView" && v.height > 200; };
  auto page = waitForView(isPage, 60s);
  ASSERT_TRUE(page) << "no chart" << programLog();
  // One edge of the page inside the transcript (below the top bar, above
  // the composer): the pixel in its corner is the window's own drawing, the
  // ones beside it along the edge are the page's.
  auto cornerShown = [&](const ShownView& v) {
    const Shot shot = screenshot();
    const int left = static_cast<int>(std::ceil(v.x));
    const int right = static_cast<int>(v.x + v.width) - 1;
    for (int edge : {static_cast<int>(std::ceil(v.y)), static_cast<int>(v.y + v.height) - 1}) {
      if (edge < 120 || edge > 680 || right >= shot.width) continue;
      const int inward = edge > v.y + v.height / 2 ? -20 : 20;
      if (!isMagenta(shot.at(left, edge)) && !isMagenta(shot.at(right, edge)) &&
          isMagenta(shot.at(static_cast<int>(v.midX()), edge)) && isMagenta(shot.at(left, edge + inward))) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return (page = find(isPage)) && cornerShown(*page); }, 30s))
      << "the page's corners are square or it is not on screen\n" << programLog();
}

}  // namespace
