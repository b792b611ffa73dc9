#include "tests/app/root/explorer/explorer.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/library/image_placeholder_animation_view.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/input/composition_manager.h"
#include "app/models/composition.h"
#include "app/root/image_engine.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "app/shell/sidebar/sidebar_lists.h"
#include "app/ui/main_horizontal_pager_view_controller.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/main_loop_tracing.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/pointer_router.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/views/document_picker_view_controller.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/views/hover_gesture_recognizer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/view_change_journal.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root::explorer {
namespace {

using Clock = std::chrono::steady_clock;

// A known fault: a failure of `invariant` whose message holds every one of
// `match` is counted and printed, not failed on, until its fix lands and
// its line goes.
struct KnownFault {
  std::string invariant;
  std::vector<std::string> match;
  std::string reason;
};

const std::vector<KnownFault>& knownFaults() {
  static const std::vector<KnownFault> faults = {
      {"idle",
       {"0 view change(s), 0 main-loop job(s)"},
       "timers of the views' clock that fire at rest while nothing on screen changes, now and then, where the settle's frames run the views' clock far ahead of work done in real time (more so on a loaded machine): a reply's video in the chat (its picture-or-video toggle) plays on that clock ahead of the thread that decodes it, and its ticks, a thirtieth of a second apart, find no frame to show (seed 3's step 149); after an image prompt sent from the Lumora feed, the pictures arriving from the server animate their tiles and the prompt's section springs with its scroll, each animation's end firing later with nothing left to move, between the demo clips' two-second looks (seed 5's step 745, and seed 8's step 268 with 16 busy loops beside); also met with the busy loops beside, not traced, at seed 8's step 378 (a video's pill in the feed tapped) and seed 4's step 963 (a tablet's tap); a replay of the same steps mostly rests. A settle after a reply with follow-ups takes its many frames (45 to 100, with 2 to 6 skips that allow 11 more each) because the follow-ups come through a chain on the main loop's real-time clock, each link reached by a skip after ten quiet frames, and each bringing a change of what is shown or may be: the conversation list's message throttle (100 ms), the toolbar's throttle of the reply's follow-ups (200 ms), the follow-ups row's look at the transcript's bottom (200 ms), the presets' pause after the program empties the composer (500 ms) and the sidebar's list throttle (1 s); gone from that chain are the pauses and timers that ended at rest to do nothing (the typeahead's pause for a composer emptied with no suggestions showing, of which a debounce kept one job for every change of the text, the presets' pause begun twice, and the reveal of a loading view the reply had replaced, with its fade and shimmer), and gone before them the implicit animations of hosts evaluated again unchanged, the animations that moved nothing and a video's percentage counting on a pill faded out; a frame that changes what shows or runs a job of the main loop still fails"},
      {"hittable",
       {"goes to < ScrollView < View < View < ControllerContainerView < Modifier#chatViewController", "its hit test misses in View"},
       "on a tablet a row of the chat transcript's buttons lay outside the bounds of the view that holds it, so its touches went to the transcript's scroll view; not met again in 2,000-step runs of 25 seeds (1 to 17, 20 and 24 to 30), nor in runs of 19 seeds whose window stayed a tablet's after its first resize, nor on a tablet after each reply the explorer asks for, whether sent there or turned from a phone, so its cause is not found yet; the plain views a touch there passes are the transcript's own holders (a reply's thinking and follow-up containers) and the toolbar's pass-through root, which takes a touch only inside its controls' registered regions"},
  };
  return faults;
}

const KnownFault* knownFault(const Failure& failure) {
  for (const KnownFault& fault : knownFaults()) {
    if (failure.invariant != fault.invariant) continue;
    if (std::all_of(fault.match.begin(), fault.match.end(),
                    [&](const std::string& m) { return failure.message.find(m) != std::string::npos; })) {
      return &fault;
    }
  }
  return nullptr;
}

// What the layout audit may find on any screen: the gallery's allowed list
// (its screen column left aside: the explorer does not name screens), read
// as kind and view.
struct AllowedFinding {
  std::string kind;
  std::string view;  // a trailing * takes any view starting so
};

const std::vector<AllowedFinding>& allowedFindings() {
  static const std::vector<AllowedFinding> allowed = [] {
    std::vector<AllowedFinding> list;
    std::ifstream in(ZORB_LAYOUT_AUDIT_ALLOWED);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      if (fields.size() >= 3) list.push_back({fields[1], fields[2]});
    }
    return list;
  }();
  return allowed;
}

bool allowed(const ui::LayoutFinding& finding) {
  const std::string_view kind = ui::layoutFindingKindName(finding.kind);
  for (const AllowedFinding& a : allowedFindings()) {
    if (a.kind != kind) continue;
    if (!a.view.empty() && a.view.back() == '*') {
      if (finding.view.starts_with(std::string_view(a.view).substr(0, a.view.size() - 1))) return true;
    } else if (a.view == finding.view) {
      return true;
    }
  }
  return false;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Resident memory now and its peak, and the heap's bytes in use (objects
// alive) and free (freed but kept by the allocator, as holes or an untrimmed
// top, which stay resident): resident memory that grows while the bytes in
// use stay is the heap's keeping, not objects kept alive.
void printMemory(int steps) {
  long pages = 0;
  long resident = 0;
  if (std::ifstream statm("/proc/self/statm"); !(statm >> pages >> resident)) resident = 0;
  const struct mallinfo2 heap = mallinfo2();
  std::printf("explorer: memory after %d steps: resident %ld kB (peak %ld kB), heap %zu kB in use, %zu kB free\n", steps,
              resident * (sysconf(_SC_PAGESIZE) / 1024), peakKilobytes(), (heap.uordblks + heap.hblkhd) / 1024,
              heap.fordblks / 1024);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A view as a person would name it: class, identifier, label, text.
std::string identity(const ui::View& v) {
  std::string out = v.className();
  if (!v.accessibilityIdentifier().empty()) out += "#" + v.accessibilityIdentifier();
  if (!v.accessibilityLabel().empty()) out += " [" + v.accessibilityLabel() + "]";
  const std::string text = ui::shownText(v);
  if (!text.empty()) out += " \"" + text.substr(0, 40) + "\"";
  return out;
}

// The view and the nearest identified views around it.
std::string place(const ui::View& v) {
  std::string where = identity(v);
  int named = 0;
  for (const ui::View* a = v.superview(); a && named < 3; a = a->superview()) {
    if (a->accessibilityIdentifier().empty()) continue;
    where += " in " + identity(*a);
    ++named;
  }
  return where;
}

// Whether the scroll view at or around `v` is still moving, for a failure's
// message: a touch that a moving scroll view keeps, to stop itself, differs
// from one its content misses at rest.
std::string motion(const ui::View& v) {
  for (const ui::View* a = &v; a; a = a->superview()) {
    auto* scroll = dynamic_cast<const ui::ScrollView*>(a);
    if (!scroll) continue;
    if (scroll->isDragging()) return " (its scroll view is being dragged)";
    if (scroll->isDecelerating()) return " (its scroll view is decelerating)";
    return " (its scroll view rests)";
  }
  return {};
}

bool takesTouches(const ui::View& v) {
  if (auto* control = dynamic_cast<const ui::Control*>(&v)) return control->isEnabled();
  for (const auto& g : v.gestureRecognizers()) {
    // The pointer's hover is no touch.
    if (g->isEnabled && !dynamic_cast<const ui::HoverGestureRecognizer*>(g.get())) return true;
  }
  return false;
}

// The view and every view above it take touches.
bool touchable(const ui::View& v) {
  for (const ui::View* a = &v; a; a = a->superview()) {
    if (!a->isUserInteractionEnabled() || a->isHidden()) return false;
  }
  return true;
}

// Whether `v` draws something of its own: a fill, a border, or a leaf of
// a kind that draws (text, an image, a blur).
bool paints(const ui::View& v) {
  if (const auto& bg = v.backgroundColor(); bg && bg->alpha() > 0.01) return true;
  if (v.layer().borderWidth > 0) return true;
  // A blur draws what lies under it, every view of it.
  for (const ui::View* a = &v; a; a = a->superview()) {
    const std::string name = a->className();
    if (name.find("Blur") != std::string::npos || name.find("VisualEffect") != std::string::npos) return true;
  }
  return v.subviews().empty() && v.className() != "View";
}

// As the views' hit tests and clips count it: the far edges lie outside (a
// centre on a scroll view's bottom edge is the first line it clips away).
bool contains(const ui::Rect& r, ui::Point p) { return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY(); }

// Texts to type: words, and now and then letters beyond ASCII.
const std::vector<std::string> kWords = {"hello", "fox", "table", "zebra", "quick", "brown", "jumps", "lazy", "dog", "note"};
const std::vector<std::string> kOthers = {"é", "漢", "🦊", "ü", "ß"};
// Prompts the development backend's assistant answers richly.
const std::vector<std::string> kPrompts = {"Show me a table", "Write some code", "Explain the math", "cite sources please",
                                           "think about it", "suggest follow ups", "a long story", "Make a drawing please",
                                           "hello there"};

// Taps that would end the session, start the microphone or a call (a
// "Talk to" preset calls its companion), or open the camera: the first
// leave the screens the explorer walks, the next animate by design while
// on, and the camera's stand-in sheet has no controls to leave it by.
bool excludedTap(const std::string& who) {
  static const std::vector<std::string> words = {"sign out", "log out", "signout", "logout", "delete",
                                                 "voicetoggle", "companion-", "callcontrols", "voicecontrols",
                                                 "dictation", "mic", "voice", "speak", "camera", "talk to"};
  const std::string l = lower(who);
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return l.find(w) != std::string::npos; });
}

// Back, close and the main screen's own buttons: tabs, sidebar, settings,
// the model menu.
bool namedTap(const ui::View& v) {
  static const std::vector<std::string> words = {"close", "dismiss", "cancel", "done", "open sidebar",
                                                 "sidebar-settings", "modelbutton", "[back]"};
  static const std::set<std::string> tabs = {"Ask", "Lumora", "Companions"};
  const std::string who = identity(v);
  if (tabs.contains(ui::shownText(v))) return true;
  const std::string l = lower(who);
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return l.find(w) != std::string::npos; });
}

// Views that animate for as long as they show, by design, with why: their
// changes, and the timers that make only them, are no restlessness.
bool animatesByDesign(const ui::View& v) {
  static const std::vector<std::pair<std::string, std::string>> views = {
      {"pulsingBadge", "the top bar's promotion badge pulses while it shows"},
      {"loginSpinner", "the sign-in button's spinner turns while a sign-in is under way"},
      {"loginButton.glow", "the sign-in button glows while a sign-in is under way"},
      {"videosView", "the camera-roll gate's demo wall moves its rows every 6 s and plays its top row while the gate shows"},
      {"lumoraAnimatedForeground", "the camera-roll gate's glow cycles its hues every 5 s while the gate shows"},
      {"waveform", "the viewer's selected audio track shows a waveform whose bars move every half second while the speaker is on"},
  };
  for (const ui::View* a = &v; a; a = a->superview()) {
    for (const auto& [id, why] : views) {
      if (a->accessibilityIdentifier() == id) return true;
    }
  }
  return false;
}

// What changes while the app should rest: a timer of the views' clock, a
// view's animatable property or place, a layout asked for, a job of the
// main loop. A frame-count hook of the desktop window can take its place.
class RestProbe final : public ui::ViewChangeJournal {
 public:
  void willChange(ui::View& v) override { note(v); }
  void willLeave(ui::View& v) override { note(v); }
  void didJoin(ui::View& v) override { note(v); }
  void reset() {
    changes = 0;
    designed = 0;
    changed.clear();
  }
  int changes = 0;
  // Changes of the views that animate for as long as they show.
  int designed = 0;
  std::set<std::string> changed;  // the first few

 private:
  void note(ui::View& v) {
    // A view in no window draws nothing: built or changed before it joins
    // one (the views of a timeline's new frame), it is no restlessness of
    // its own; its timers still count.
    if (!v.window()) return;
    if (animatesByDesign(v)) {
      ++designed;
      return;
    }
    ++changes;
    if (changed.size() < 24) changed.insert(place(v));
  }
};

// Where a timer was scheduled from: the first few callers outside the
// timeline and the standard library, demangled.
std::string callers(void* const* frames, int count) {
  std::string out;
  char** symbols = backtrace_symbols(frames, count);
  if (!symbols) return out;
  int kept = 0;
  for (int i = 1; i < count && kept < 6; ++i) {
    std::string line = symbols[i];
    const auto open = line.find('(');
    const auto plus = line.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) continue;
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (name.find("Timeline") != std::string::npos || name.starts_with("std::") || name.starts_with("void std::") ||
        name.starts_with("zorb::runtime::MainLoop") || name.find("zorb::runtime::UniqueFunction") != std::string::npos ||
        name.find("tracePost") != std::string::npos) {
      continue;
    }
    if (name.find("explorer::") != std::string::npos) break;
    if (name.size() > 120) name = name.substr(0, 120) + "…";
    out += (kept++ ? " < " : "") + name;
  }
  std::free(symbols);
  return out;
}

// The views' manual clock, counting the timers that fire on it; while
// told to, it notes where the firing timers were scheduled from.
class CountingTimeline final : public ui::Timeline {
  // Where a timer or a job was asked for.
  struct Site {
    void* frames[16];
    int count = 0;
  };

 public:
  explicit CountingTimeline(ui::ManualTimeline& base) : base_(base) {}
  double now() const override { return base_.now(); }
  ui::TimerHandle schedule(double delay, std::function<void()> fn) override {
    auto site = std::make_shared<Site>();
    if (state_->tracing) site->count = backtrace(site->frames, 16);
    return base_.schedule(delay, [state = state_, site, fn = std::move(fn)] {
      ++state->fires;
      if (state->tracing && site->count > 0 && state->sites.size() < 4) {
        const std::string from = callers(site->frames, site->count);
        if (std::find(state->sites.begin(), state->sites.end(), from) == state->sites.end()) state->sites.push_back(from);
      }
      fn();
    });
  }
  std::uint64_t fires() const { return state_->fires; }
  // Notes the places of the timers scheduled from now on, as they fire,
  // and of the main loop's jobs that run meanwhile (see traceJobs).
  void trace(bool on) {
    if (on && !state_->tracing) {
      state_->sites.clear();
      state_->jobSites.clear();
    }
    state_->tracing = on;
  }
  // Notes from now on where the main loop's jobs are posted from, so that
  // those that run while tracing are named (a job may run seconds after it
  // was posted).
  void traceJobs(bool on) {
    if (!on) {
      runtime::setMainLoopPostTracer(nullptr);
      return;
    }
    std::weak_ptr<State> weak = state_;
    const std::thread::id loopThread = std::this_thread::get_id();
    runtime::setMainLoopPostTracer([weak, loopThread]() -> std::function<void()> {
      auto site = std::make_shared<Site>();
      site->count = backtrace(site->frames, 16);
      // Posted from another thread: what the backend sent, a decoder's
      // picture, input from outside the loop.
      const bool fromOutside = std::this_thread::get_id() != loopThread;
      return [weak, site, fromOutside] {
        auto state = weak.lock();
        if (state && fromOutside) state->outsideRan = true;
        if (state && state->nameNextJob) {
          // The job a skip beyond the pending bound was made for.
          state->nameNextJob = false;
          const std::string from = callers(site->frames, site->count);
          if (!from.empty() && std::find(state->skippedTo.begin(), state->skippedTo.end(), from) == state->skippedTo.end()) {
            state->skippedTo.push_back(from);
          }
        }
        if (!state || !state->tracing || state->jobSites.size() >= 4) return;
        const std::string from = callers(site->frames, site->count);
        if (!from.empty() && std::find(state->jobSites.begin(), state->jobSites.end(), from) == state->jobSites.end()) {
          state->jobSites.push_back(from);
        }
      };
    });
  }
  const std::vector<std::string>& sites() const { return state_->sites; }
  const std::vector<std::string>& jobSites() const { return state_->jobSites; }
  // Names the next job of the main loop that runs, among those a settle
  // skipped ahead to beyond its pending bound (a poll, when they come back).
  void nameNextJob() { state_->nameNextJob = true; }
  // Whether a job posted from another thread ran since the last call.
  bool takeOutsideRan() { return std::exchange(state_->outsideRan, false); }
  std::vector<std::string> takeSkippedTo() {
    state_->nameNextJob = false;
    return std::exchange(state_->skippedTo, {});
  }
  ~CountingTimeline() override { runtime::setMainLoopPostTracer(nullptr); }

 private:
  struct State {
    std::uint64_t fires = 0;
    bool tracing = false;
    std::vector<std::string> sites;
    std::vector<std::string> jobSites;
    bool nameNextJob = false;
    bool outsideRan = false;
    std::vector<std::string> skippedTo;
  };
  ui::ManualTimeline& base_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The shown windows, front first.
std::vector<ui::Window*> shownWindowsTopFirst(const ui::WindowStack& stack) {
  std::vector<ui::Window*> out;
  auto windows = stack.windows();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if (!(*w)->isHidden() && (*w)->alpha() >= 0.01) out.push_back(*w);
  }
  return out;
}

// What the branch the touch went to draws over `v` at `c`.
struct Cover {
  bool covered = false;
  // The frame of what draws at `c`, when something does (not a gap between
  // two things at most a fingertip apart).
  std::optional<ui::Rect> by;
};

// Whether the branch the touch went to draws something at `c` over `v`,
// or draws on both sides of `c`, at most a fingertip apart: a
// finger there lands on what the branch draws as much as on the gap
// (the 8-point gap between two chips of the toolbar's follow-up row, over
// a message that scrolled under it).
Cover coveredAt(ui::View& hit, const ui::View& v, ui::Point c, const ui::WindowDriver& hands) {
  constexpr double kFingertip = 16;
  if (v.isDescendant(&hit)) return {};  // its own ancestor kept the touch
  ui::View* branch = &hit;
  while (branch->superview() && !v.isDescendant(branch->superview())) branch = branch->superview();
  bool painted = false;
  ui::Rect paintedFrame;
  // The nearest edge of what the branch draws on each side of `c`, in
  // line with it: left, right, above, below.
  double left = -1e9, right = 1e9, above = -1e9, below = 1e9;
  std::function<void(const ui::View&)> walk = [&](const ui::View& x) {
    if (painted || x.isHidden() || x.alpha() < 0.01) return;
    if (paints(x)) {
      const ui::Rect f = hands.frameInWindow(x);
      if (contains(f, c)) {
        painted = true;
        paintedFrame = f;
        return;
      }
      if (c.y >= f.minY() && c.y < f.maxY()) {
        if (f.maxX() <= c.x) left = std::max(left, f.maxX());
        if (f.minX() > c.x) right = std::min(right, f.minX());
      }
      if (c.x >= f.minX() && c.x < f.maxX()) {
        if (f.maxY() <= c.y) above = std::max(above, f.maxY());
        if (f.minY() > c.y) below = std::min(below, f.minY());
      }
    }
    for (const auto& s : x.subviews()) walk(*s);
  };
  walk(*branch);
  if (painted) return {true, paintedFrame};
  return {right - left <= kFingertip || below - above <= kFingertip, std::nullopt};
}

// The part of `shown` that `cover` leaves, when `cover` lies across it
// from side to side or from top to bottom (a bar over a list): the larger
// of what shows on either side of it, or null when nothing does.
std::optional<ui::Rect> beside(const ui::Rect& shown, const ui::Rect& cover) {
  std::vector<ui::Rect> parts;
  if (cover.minX() <= shown.minX() && cover.maxX() >= shown.maxX()) {
    parts.push_back({shown.minX(), shown.minY(), shown.width(), std::max(0.0, cover.minY() - shown.minY())});
    parts.push_back({shown.minX(), cover.maxY(), shown.width(), std::max(0.0, shown.maxY() - cover.maxY())});
  } else if (cover.minY() <= shown.minY() && cover.maxY() >= shown.maxY()) {
    parts.push_back({shown.minX(), shown.minY(), std::max(0.0, cover.minX() - shown.minX()), shown.height()});
    parts.push_back({cover.maxX(), shown.minY(), std::max(0.0, shown.maxX() - cover.maxX()), shown.height()});
  } else {
    return std::nullopt;  // it covers the middle only: what shows around it is no one part
  }
  auto area = [](const ui::Rect& r) { return r.width() * r.height(); };
  return area(parts[0]) >= area(parts[1]) ? parts[0] : parts[1];
}

}  // namespace

std::optional<Failure> hittableFailure(ui::WindowStack& stack,
                                       const std::function<std::string(const ui::View&, ui::Point)>& explain) {
  // While an alert or a menu shows, no view under it takes a touch.
  if (ui::PointerRouter::modal(stack)) return std::nullopt;
  const auto windows = stack.windows();
  auto level = [&](const ui::Window* w) { return std::find(windows.begin(), windows.end(), w) - windows.begin(); };
  for (ui::Window* w : shownWindowsTopFirst(stack)) {
    ui::WindowDriver hands(*w);
    for (ui::View* v : hands.findAll([](const ui::View& v) { return takesTouches(v); })) {
      if (v == w || !touchable(*v) || !hands.isVisible(*v)) continue;
      // The part of it that shows: inside the window and every clipping
      // view around it. A scroll view takes touches within its bounds
      // only: what of its content shows beyond them draws but takes none,
      // as on the platform. A person touches the centre of that part.
      ui::Rect shown = hands.frameInWindow(*v).intersection(w->bounds());
      for (const ui::View* a = v->superview(); a && !shown.isNull(); a = a->superview()) {
        const bool limits = a->clipsToBounds() || dynamic_cast<const ui::ScrollView*>(a);
        if (limits) shown = shown.intersection(hands.frameInWindow(*a));
      }
      bool passes = true;
      ui::View* hit = nullptr;
      ui::Point c;
      // What is drawn in front of it and lies across it (a translucent bar
      // over a list's row) leaves the part beside it to touch; a few such
      // in turn (a top bar and a bottom one).
      for (int cut = 0; cut < 4; ++cut) {
        if (shown.isNull() || shown.width() < 1 || shown.height() < 1) break;
        c = {shown.midX(), shown.midY()};
        ui::Window* front = stack.windowAt(c);
        if (front && front != w && level(front) > level(w)) break;  // a window in front covers it
        hit = front == w ? w->hitTest(c) : nullptr;
        if (hit && hit->isDescendant(v)) break;
        if (hit) {
          const Cover cover = coveredAt(*hit, *v, c, hands);
          if (cover.covered) {
            const std::optional<ui::Rect> rest = cover.by ? beside(shown, *cover.by) : std::nullopt;
            if (!rest) break;
            shown = *rest;
            continue;
          }
        }
        passes = false;
        break;
      }
      if (passes) continue;
      return Failure{"hittable", place(*v) + " shows uncovered at " + std::to_string(static_cast<int>(c.x)) + "," +
                                     std::to_string(static_cast<int>(c.y)) + " but " +
                                     (hit ? "the touch goes to " + place(*hit) + motion(*hit)
                                          : std::string("nothing takes the touch")) +
                                     (explain ? "\n  " + explain(*v, c) : std::string())};
    }
  }
  return std::nullopt;
}

namespace {

struct Frame {
  std::uint64_t fires = 0;
  int changes = 0;
  int loopJobs = 0;
  bool layoutAsked = false;
  int designed = 0;
  // Timers that changed only views animating by design are theirs.
  bool quiet() const { return (fires == 0 || designed > 0) && changes == 0 && loopJobs == 0 && !layoutAsked; }
};

class ExplorerApp final : public testing::RunningAppFixture {
 public:
  explicit ExplorerApp(bool verbose) : verbose_(verbose) {}
  void TestBody() override {}

  bool start() {
    SetUp();
    if (!app_) return false;
    auto signedIn = signInWithGoogle();
    if (!signedIn) {
      std::printf("explorer: the app never reached its main screen: %s\n", signedIn.message());
      return false;
    }
    settleQuietly();
    return true;
  }
  void stop() { TearDown(); }

  // A random step for the app as it is now.
  Step choose(std::mt19937& rng) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const ui::Rect bounds = app_->window().bounds();
    // While an alert or a menu shows, a person mostly answers it: a tap
    // anywhere else reaches nothing under it.
    const bool modal = ui::PointerRouter::modal(app_->windows());
    if (modal && pick(5) != 0) return answer(rng);
    // Kinds by weight.
    static const std::vector<std::pair<StepKind, int>> weights = {
        {StepKind::tap, 34}, {StepKind::type, 10}, {StepKind::returnKey, 4}, {StepKind::drag, 14}, {StepKind::wheel, 4},
        {StepKind::prompt, 8}, {StepKind::resize, 3}, {StepKind::appearance, 3}, {StepKind::settle, 4}};
    int total = 0;
    for (const auto& [kind, w] : weights) total += w;
    int roll = pick(total);
    StepKind kind = StepKind::settle;
    for (const auto& [k, w] : weights) {
      if (roll < w) {
        kind = k;
        break;
      }
      roll -= w;
    }
    Step step;
    step.kind = kind;
    switch (kind) {
      case StepKind::tap: {
        if (modal) return answer(rng);
        // Half of the taps on back, close, tabs and sheets, when any shows.
        std::vector<ui::View*> all = tappable();
        std::vector<ui::View*> named;
        std::copy_if(all.begin(), all.end(), std::back_inserter(named), [](ui::View* v) { return namedTap(*v); });
        const auto& from = (!named.empty() && pick(2) == 0) ? named : all;
        if (from.empty()) return Step{.text = "nothing to tap"};
        ui::View* v = from[static_cast<std::size_t>(pick(static_cast<int>(from.size())))];
        const ui::Rect f = ui::WindowDriver(*v->window()).frameInWindow(*v);
        step.x = f.midX();
        step.y = f.midY();
        step.text = place(*v);
        break;
      }
      case StepKind::type: {
        const int words = 1 + pick(3);
        for (int i = 0; i < words; ++i) {
          if (i) step.text += " ";
          step.text += pick(5) == 0 ? kOthers[static_cast<std::size_t>(pick(static_cast<int>(kOthers.size())))]
                                    : kWords[static_cast<std::size_t>(pick(static_cast<int>(kWords.size())))];
        }
        break;
      }
      case StepKind::prompt:
        step.text = kPrompts[static_cast<std::size_t>(pick(static_cast<int>(kPrompts.size())))];
        break;
      case StepKind::drag:
        if (pick(2) == 0) {
          // Across the pager, from the middle band of the window.
          step.x = real(bounds.width() * 0.2, bounds.width() * 0.8);
          step.y = real(bounds.height() * 0.2, bounds.height() * 0.7);
          step.dx = (pick(2) ? 1 : -1) * real(0.3, 0.8) * bounds.width();
          break;
        }
        [[fallthrough]];
      case StepKind::wheel: {
        // Up or down a scroll view that shows.
        std::vector<ui::View*> scrolls = scrollViews();
        if (scrolls.empty()) return Step{.text = "nothing to scroll"};
        ui::View* v = scrolls[static_cast<std::size_t>(pick(static_cast<int>(scrolls.size())))];
        const ui::Rect f = ui::WindowDriver(*v->window()).frameInWindow(*v).intersection(bounds);
        step.x = f.midX();
        step.y = f.midY();
        step.dy = (pick(2) ? 1 : -1) * (kind == StepKind::wheel ? real(40, 200) : real(100, 500));
        step.text = identity(*v);
        break;
      }
      case StepKind::resize:
        step.flag = !tablet_;
        break;
      case StepKind::appearance:
        step.flag = !dark_;
        break;
      case StepKind::returnKey:
      case StepKind::settle:
      case StepKind::answer:
        break;
    }
    return step;
  }

  // A tap on the alert or the menu the system shows: one of the alert's
  // buttons, or one of the menu's rows or a point outside it, which closes
  // it. The excluded taps are left out while another choice remains.
  Step answer(std::mt19937& rng) {
    struct Choice {
      ui::Point at;
      std::string aim;
    };
    std::vector<Choice> choices;
    ui::WindowStack& stack = app_->windows();
    if (ui::Window* w = ui::PointerRouter::windowWithAlert(stack)) {
      const auto buttons = ui::shownAlertButtons(*w);
      const std::string title = w->system().alerts[buttons.front().alert].title;
      for (const ui::OverlayButton& b : buttons) {
        choices.push_back({{b.frame.midX(), b.frame.midY()}, "alert \"" + title + "\": " + b.title});
      }
    } else if (ui::Window* w = ui::PointerRouter::windowWithMenu(stack)) {
      for (const ui::OverlayButton& row : ui::shownMenuRows(*w)) {
        choices.push_back({{row.frame.midX(), row.frame.midY()}, "menu: " + row.title});
      }
      const ui::Rect card = *ui::openMenuFrame(*w);
      const ui::Rect b = w->bounds();
      for (ui::Point p : {ui::Point{b.minX() + 8, b.minY() + 8}, ui::Point{b.maxX() - 8, b.maxY() - 8},
                          ui::Point{b.minX() + 8, b.maxY() - 8}, ui::Point{b.maxX() - 8, b.minY() + 8}}) {
        if (!card.contains(p)) {
          choices.push_back({p, "outside the menu"});
          break;
        }
      }
    }
    if (choices.empty()) return Step{.text = "nothing to answer"};
    std::vector<Choice> allowed;
    std::copy_if(choices.begin(), choices.end(), std::back_inserter(allowed),
                 [](const Choice& c) { return !excludedTap(c.aim); });
    const auto& from = allowed.empty() ? choices : allowed;
    const Choice& c = from[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(from.size()) - 1)(rng))];
    return Step{.kind = StepKind::answer, .x = c.at.x, .y = c.at.y, .text = c.aim};
  }

  // Does `step` and checks the invariants after it; the first broken one
  // that `known` does not take. A failure `known` takes (a known fault)
  // leaves the other checks of the step to run: what a step left for them
  // (a message sent) is judged as the step left it, not after the next.
  std::optional<Failure> run(const Step& step, const std::function<bool(const Failure&)>& known = {}) {
    closeSystemChoosers();
    std::optional<Failure> during;
    switch (step.kind) {
      case StepKind::tap:
      case StepKind::answer:
        settleFrames(2);
        // An answer whose alert or menu is gone (a replay whose earlier
        // steps were left out) is a plain tap, and left out as one.
        if (landsOnExcluded({step.x, step.y})) break;
        ui::PointerRouter(app_->windows(), 1).tap({step.x, step.y});
        break;
      case StepKind::type:
        during = typeText(step.text);
        break;
      case StepKind::returnKey:
        if (ui::Window* w = responderWindow()) w->pressKey("\r");
        break;
      case StepKind::drag:
        drag({step.x, step.y}, {step.dx, step.dy}, 18, 1.0 / 60);
        break;
      case StepKind::wheel:
        // As the desktop window turns the wheel: a finger dragged in ticks
        // of 16 ms, lifted once the wheel rests; while an alert or a menu
        // shows it turns nothing.
        if (!ui::PointerRouter::modal(app_->windows())) drag({step.x, step.y}, {0, step.dy}, 8, 0.016);
        break;
      case StepKind::prompt:
        during = sendPrompt(step.text);
        break;
      case StepKind::resize:
        tablet_ = step.flag;
        setLook(tablet_ ? testing::tabletLook(dark_) : testing::phoneLook(dark_));
        break;
      case StepKind::appearance:
        dark_ = step.flag;
        setLook(tablet_ ? testing::tabletLook(dark_) : testing::phoneLook(dark_));
        break;
      case StepKind::settle:
        for (int i = 0; i < 20; ++i) frame(generating() ? 10 : 1, 0.1);
        break;
    }
    if (during) return during;
    using Check = std::optional<Failure> (ExplorerApp::*)();
    static const std::vector<std::pair<const char*, Check>> checks = {
        {"idle", &ExplorerApp::checkIdle},         {"typing", &ExplorerApp::checkTyped},
        {"sent", &ExplorerApp::checkSent},         {"hittable", &ExplorerApp::checkHittable},
        {"pager", &ExplorerApp::checkPager},       {"opened", &ExplorerApp::checkOpened},
        {"layout", &ExplorerApp::checkLayout}};
    for (const auto& [name, check] : checks) {
      const auto began = Clock::now();
      std::optional<Failure> failure = (this->*check)();
      checkSeconds_[name] += std::chrono::duration<double>(Clock::now() - began).count();
      if (failure && !(known && known(*failure))) return failure;
    }
    return std::nullopt;
  }
  // The system's own choosers (files, photos, the camera) closed as a
  // person closes them: headless they draw nothing of their own to tap. The
  // screen then settles for a few frames, as a person sees it before acting:
  // what the app does on the close (the composer leaving its image mode
  // builds its field anew) is laid out before the step looks for views.
  void closeSystemChoosers() {
    bool closed = false;
    for (ui::Window* w : app_->windows().windows()) {
      ui::ViewController* top = w->rootViewController();
      while (top && top->presentedViewController()) top = top->presentedViewController();
      if (!top) continue;
      if (auto* files = dynamic_cast<ui::DocumentPickerViewController*>(top)) {
        files->cancel();
        closed = true;
      } else if (auto* photos = dynamic_cast<ui::PhotosPickerController*>(top)) {
        photos->pick({});
        closed = true;
      } else if (auto* camera = dynamic_cast<ui::ImagePickerController*>(top)) {
        camera->cancel();
        closed = true;
      }
    }
    if (closed) settleFrames(2);
  }
  // Whether a tap at `p` would reach a view the random taps leave out
  // (`excludedTap`): the view its hit test finds there, or the nearest
  // view around it that takes touches. A tap chosen on one screen lands
  // there when the screen differs on replay (a shrunk run leaves out the
  // steps that changed it: where the run tapped the composer's empty send
  // button, its shrunk replay showed the voice-mode toggle), and is then
  // not made, as the run that chose it would not have made it.
  bool landsOnExcluded(ui::Point p) {
    ui::WindowStack& stack = app_->windows();
    if (ui::PointerRouter::modal(stack)) return false;
    ui::Window* front = stack.windowAt(p);
    ui::View* hit = front ? front->hitTest(p) : nullptr;
    if (!hit) return false;
    ui::View* taker = hit;
    while (taker && !takesTouches(*taker)) taker = taker->superview();
    const bool excluded = excludedTap(place(*hit)) || (taker && excludedTap(place(*taker)));
    if (excluded && verbose_) {
      std::printf("  the tap at %.0f,%.0f would reach %s, which the taps leave out: not made\n", p.x, p.y,
                  place(taker ? *taker : *hit).c_str());
    }
    return excluded;
  }
  // Every window's views, as the driver dumps them.
  std::string tree() {
    std::string out;
    for (ui::Window* w : app_->windows().windows()) {
      const ui::Point c{w->bounds().midX(), w->bounds().midY()};
      ui::View* hit = w->hitTest(c);
      out += "a touch at the centre goes to " + (hit ? place(*hit) : std::string("nothing")) + "\n";
      out += ui::WindowDriver(*w).dump() + "\n";
    }
    return out;
  }
  // The shown windows as a person sees them, back to front, into the PNG
  // `file`.
  void drawTo(const std::string& file) {
    auto written = ui::writeLayeredPng(app_->windows().visibleWindows(), file, {.fonts = fonts_.get()});
    if (!written) std::printf("explorer: %s not written: %s\n", file.c_str(), written.error().message().c_str());
  }
  // Seconds spent in each check so far.
  const std::map<std::string, double>& checkSeconds() const { return checkSeconds_; }
  // The app's main loop and views' clock, for the explorer's own tests.
  runtime::MainLoop& mainLoop() { return loop_; }
  ui::Timeline& views() { return counting_; }
  ui::WindowStack& windowStack() { return app_->windows(); }
  bool tapText(const std::string& text) { return tapWhenShown(ui::byText(text)) && !settleQuietly(); }
  bool tapLabel(const std::string& label) { return tapWhenShown(ui::byAccessibilityLabel(label)) && !settleQuietly(); }
  std::optional<ui::Point> centreOf(const std::string& identifier) {
    ui::View* v = shown(ui::byId(identifier));
    if (!v) return std::nullopt;
    const ui::Rect f = ui::WindowDriver(*v->window()).frameInWindow(*v);
    return ui::Point{f.midX(), f.midY()};
  }
  std::optional<Failure> checkIdle() {
    if (auto restless = settleQuietly()) return Failure{"idle", "the app never rests: " + *restless};
    return std::nullopt;
  }

 private:
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults&) override { options.timeline = &counting_; }

  std::vector<ui::Window*> shownWindowsTopFirst() { return explorer::shownWindowsTopFirst(app_->windows()); }

  // Views a touch at their centre reaches, that take touches, topmost
  // window first, leaving out the excluded ones.
  std::vector<ui::View*> tappable() {
    std::vector<ui::View*> out;
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      for (ui::View* v : hands.findAll([](const ui::View& v) { return takesTouches(v); })) {
        if (v == w || !hands.isHittable(*v) || excludedTap(place(*v))) continue;
        const ui::Rect f = hands.frameInWindow(*v);
        if (app_->windows().windowAt({f.midX(), f.midY()}) != w) continue;
        out.push_back(v);
      }
    }
    return out;
  }

  std::vector<ui::View*> scrollViews() {
    std::vector<ui::View*> out;
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      for (ui::View* v : hands.findAll([](const ui::View& v) { return dynamic_cast<const ui::ScrollView*>(&v) != nullptr; })) {
        if (hands.isHittable(*v)) out.push_back(v);
      }
    }
    return out;
  }

  ui::Window* responderWindow() {
    for (ui::Window* w : shownWindowsTopFirst()) {
      if (w->firstResponder()) return w;
    }
    return nullptr;
  }

  void drag(ui::Point from, ui::Point travel, int moves, double interval) {
    ui::PointerRouter finger(app_->windows(), 1);
    settleFrames(2);
    finger.down(from);
    for (int i = 1; i <= moves; ++i) {
      frame(0);
      finger.move({from.x + travel.x * i / moves, from.y + travel.y * i / moves});
      if (interval > 1.0 / 60) clock_.advance(interval - 1.0 / 60);
    }
    finger.up({from.x + travel.x, from.y + travel.y});
  }

  std::optional<Failure> typeText(const std::string& text) {
    ui::Window* w = responderWindow();
    if (!w) return std::nullopt;
    ui::View* field = w->firstResponder();
    auto* input = dynamic_cast<ui::TextInput*>(field);
    if (!input) return std::nullopt;
    ui::WindowDriver(*w).type(text);
    typedInto_ = field->sharedSelf();
    typed_ = text;
    if (w->firstResponder() == field && input->text().find(text) == std::string::npos) {
      return Failure{"typing", "typed \"" + text + "\" into " + identity(*field) + ": it holds \"" + input->text() + "\""};
    }
    return std::nullopt;
  }

  // The composer's field tapped, the prompt typed and sent.
  std::optional<Failure> sendPrompt(const std::string& text) {
    // Under an alert or a menu neither the field nor Send takes a tap.
    if (ui::PointerRouter::modal(app_->windows())) return std::nullopt;
    ui::View* field = shown(ui::byId("textField"));
    if (!field) return std::nullopt;
    ui::WindowDriver(*field->window()).tap(*field);
    settleFrames(10);
    if (auto typed = typeText(text)) return typed;
    settleFrames(5);
    ui::View* send = shown(ui::byId("sendButton:send"));
    if (!send) return std::nullopt;
    // What Send sends is what the field holds: text left there by an
    // earlier step (a Send that could not be tapped) goes with this one.
    std::string held = text;
    if (ui::Window* w = responderWindow()) {
      if (auto* input = dynamic_cast<ui::TextInput*>(w->firstResponder())) held = input->text();
    }
    alertsBeforeSend_.clear();
    for (ui::Window* w : app_->windows().windows()) alertsBeforeSend_[w] = w->system().alerts.size();
    ui::WindowDriver(*send->window()).tap(*send);
    sent_ = held;
    typedInto_.reset();
    return std::nullopt;
  }

  // One frame: the main loop served for `loopMs` of real time, then the
  // views' clock moved by `seconds` (a sixtieth of a second, as a display's
  // frame) and the windows laid out.
  Frame frame(int loopMs, double seconds = 1.0 / 60) {
    Frame f;
    int turns = 0;
    if (loopMs > 0) {
      loop_.setTurnObserver([&turns] { ++turns; });
      // Bounded by no job of the loop's: the frames' slices serve it as
      // real time would, so it goes quiet after its work (the app's heap
      // upkeep runs there) as it does between a person's steps.
      loop_.runFor(std::chrono::milliseconds(loopMs));
      loop_.setTurnObserver(nullptr);
      // The run's first turn is the loop's own.
      f.loopJobs = std::max(0, turns - 1);
    }
    answerPrompts();
    const std::uint64_t fires = counting_.fires();
    probe_.reset();
    {
      ui::ViewChangeJournal::Scope listening(probe_);
      clock_.advance(seconds);
      for (ui::Window* w : app_->windows().windows()) {
        f.layoutAsked = f.layoutAsked || w->needsLayout();
        w->layoutIfNeeded();
      }
    }
    f.fires = counting_.fires() - fires;
    f.changes = probe_.changes;
    f.designed = probe_.designed;
    return f;
  }
  void settleFrames(int n) {
    for (int i = 0; i < n; ++i) frame(generating() ? 10 : 1);
  }

  // A reply under way, pictures of the image page still coming (their
  // tiles' placeholders pulse on screen until they arrive), or a video of
  // the library being made.
  bool generating() {
    chat::ConversationsManager* store = app_->conversations();
    if (store && !store->tasks().conversationLocalIDToGeneratingTask().value().empty()) return true;
    // A reply on its way that has shown nothing yet: its loading dots, and
    // once the wait is long its "Processing..." line, which shimmers every
    // 2.5 s on the main loop until the reply's first words replace it. The
    // skips to pending jobs would bring that wait about in a few
    // milliseconds of the backend's time.
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      for (ui::View* v : hands.findAll(ui::byType("ZorbMessageLoadingView"))) {
        if (hands.isVisible(*v)) return true;
      }
    }
    // A video the library is making reports its progress until it is done.
    for (const imagegen::LumoraPost& post : app_->imageEngine().manager().posts().savedPosts()) {
      if (post.image.videoProgress > 0 && post.image.videoProgress < 100) return true;
    }
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      // A tile of a job still under way, shown or on a page beside the one
      // shown: its pictures and progress keep arriving (the prompt's
      // placeholder row, which has no job, pulses for as long as it shows).
      for (ui::View* v : hands.findAll(ui::byType("LumoraImageView"))) {
        auto* tile = dynamic_cast<imagegen::LumoraImageView*>(v);
        if (!tile || !tile->image() || tile->image()->jobId.empty() || tile->image()->progress >= 100) continue;
        if (tile->animationView()->isPulsing()) return true;
      }
    }
    return false;
  }

  // Runs frames until a second passes with nothing changing and no
  // one-shot job pending soon; what kept changing when it never does within
  // the bound. Its frames are a tenth of a second each: what moves on the
  // clock moves the same, in fewer layout passes. A job of the main loop or
  // a timer of the views' clock due within kPendingBound of a quiet second
  // (a throttle, a debounce, a pause) is run before rest is judged, both
  // clocks skipped ahead to it as rest would bring it; one that is pending
  // again each time (a poll, a repeating timer) keeps the app from resting.
  // Rest found, what falls due within kPollBound is run too, both clocks
  // skipped ahead to it: the main loop sleeps at rest, and a poll slower
  // than the pending bound (every 3 s) would still wake it again and
  // again; a one-shot job that far ahead (a timeout) runs once and leaves
  // nothing pending.
  std::optional<std::string> settleQuietly() {
    constexpr double kFrameSeconds = 0.1;
    constexpr int kRestFrames = 10;
    constexpr double kPendingBound = 2.0;
    // More skips to a pending job than a chain of throttles and pauses
    // takes: a job that falls due again and again.
    constexpr int kMostSkips = 24;
    constexpr double kPollBound = 10.0;
    // Skips beyond the pending bound in a row with no input from outside
    // the loop between them: more than a timeout or two then a timer that
    // keeps waking the loop. One that input from outside arms again (a
    // throttle of pictures still arriving from the backend) is no poll.
    constexpr int kMostPollSkips = 3;
    int pollSkips = 0;
    int pollsInARow = 0;
    const auto until = Clock::now() + std::chrono::seconds(20);
    int quiet = 0;
    int frames = 0;
    int skips = 0;
    // Whether the quiet frames so far ran timers of the views' clock (those
    // of views animating by design, or excused ones): its pending timers
    // are then theirs, not one-shot ones.
    bool quietTimers = false;
    std::optional<double> skip;
    Frame last;
    std::set<std::string> changed;
    std::string pending;
    // An app still changing 5 s after a step does not rest; each skip to a
    // pending job gives it another second to settle.
    constexpr int kFrames = 10 * 5;
    counting_.traceJobs(true);
    counting_.takeSkippedTo();
    counting_.takeOutsideRan();
    struct JobsTraced {
      CountingTimeline& timeline;
      ~JobsTraced() { timeline.traceJobs(false); }
    } jobsTraced{counting_};
    while (Clock::now() < until && frames < kFrames + (skips + pollSkips) * (kRestFrames + 1)) {
      const bool busy = generating();
      // Late in a restless settle, where its timers come from.
      counting_.trace(!busy && (frames >= kFrames - 10 || skips >= kMostSkips - 2 || pollsInARow >= kMostPollSkips - 1));
      Frame f;
      if (skip && !busy) {
        loopClock_.skip(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(*skip)));
        f = frame(1, std::max(*skip, 0.001));
      } else {
        f = frame(busy ? 10 : 1, kFrameSeconds);
      }
      skip.reset();
      // While a reply or pictures are coming only the time bound counts.
      if (busy) {
        quiet = 0;
        quietTimers = false;
        continue;
      }
      ++frames;
      if (f.quiet() || excused(f)) {
        quietTimers = quietTimers || f.fires > 0;
        if (++quiet < kRestFrames) continue;
        const bool video = playsVideo();
        if (!video) skip = pendingWithin(kPendingBound, !quietTimers);
        const bool slow = !skip && !video && (skip = pendingWithin(kPollBound, !quietTimers));
        if (!skip) {
          if (verbose_) {
            std::printf("  settled after %d frames and %d+%d skip(s), %.0f ms\n", frames, skips, pollSkips,
                        1000 * std::chrono::duration<double>(Clock::now() - (until - std::chrono::seconds(20))).count());
          }
          counting_.trace(false);
          counting_.takeSkippedTo();
          return std::nullopt;
        }
        if (slow) {
          counting_.nameNextJob();
          if (counting_.takeOutsideRan()) pollsInARow = 0;
        }
        if (slow ? pollsInARow == kMostPollSkips : skips == kMostSkips) {
          pending = (slow ? "after " + std::to_string(kMostPollSkips) + " skips of up to " +
                                std::to_string(static_cast<int>(kPollBound)) + " s to what was pending, "
                          : "after " + std::to_string(kMostSkips) + " skips to what was pending, ") +
                    describePending(!quietTimers);
          break;
        }
        if (slow) ++pollsInARow;
        ++(slow ? pollSkips : skips);
        quiet = 0;
        quietTimers = false;
        continue;
      }
      quiet = 0;
      quietTimers = false;
      last = f;
      changed = probe_.changed;
    }
    std::string what = pending.empty() ? "in its last restless frame: " + std::to_string(last.fires) + " timer(s) fired, " +
                                             std::to_string(last.changes) + " view change(s), " +
                                             std::to_string(last.loopJobs) + " main-loop job(s)" +
                                             (last.layoutAsked ? ", a layout asked for" : "")
                                       : pending;
    // Which bound ended the settle: its frames (more for each skip to a
    // pending job) or its wall time.
    char spent[128];
    std::snprintf(spent, sizeof spent, " (%d of %d frames, %d+%d skip(s) to pending jobs, %.0f ms)", frames,
                  kFrames + (skips + pollSkips) * (kRestFrames + 1), skips, pollSkips,
                  1000 * std::chrono::duration<double>(Clock::now() - (until - std::chrono::seconds(20))).count());
    what += spent;
    int listed = 0;
    for (const std::string& v : changed) {
      if (listed++ < 3) what += "; changed " + v;
    }
    restless_ = changed;
    for (const std::string& site : counting_.sites()) what += "; a timer from " + site;
    for (const std::string& site : counting_.jobSites()) what += "; a main-loop job from " + site;
    for (const std::string& site : counting_.takeSkippedTo()) what += "; skipped ahead to a main-loop job from " + site;
    counting_.trace(false);
    if (generating()) what += "; a reply or pictures still coming";
    what += "; on screen:";
    for (ui::Window* w : shownWindowsTopFirst()) {
      if (ui::ViewController* top = w->topViewController()) what += " " + top->className();
    }
    return what;
  }

  // Whether the image viewer shows a video, which loops by design while it
  // shows: its player's end and the progress bar following it are jobs of
  // the main loop that are always pending, so none is run ahead.
  bool playsVideo() {
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      // Shown, whatever its alpha: the bar fades with the viewer's controls.
      for (ui::View* v : hands.findAll(ui::byType("LumoraProgressView"))) {
        bool shown = true;
        for (const ui::View* a = v; a && shown; a = a->superview()) shown = !a->isHidden();
        if (shown) return true;
      }
    }
    return false;
  }

  // Seconds until the main loop's next job, or, when `timeline`, the views'
  // clock's next timer, whichever comes first, when it falls due within
  // `bound` seconds (0 for a job due now).
  std::optional<double> pendingWithin(double bound, bool timeline) const {
    std::optional<double> soonest;
    if (auto due = loop_.nextDueTime()) {
      soonest = std::max(0.0, std::chrono::duration<double>(*due - loopClock_.now()).count());
    }
    if (auto due = clock_.nextDueTime(); timeline && due) {
      const double in = std::max(0.0, *due - clock_.now());
      soonest = soonest ? std::min(*soonest, in) : in;
    }
    if (soonest && *soonest <= bound) return soonest;
    return std::nullopt;
  }

  // What is pending still, for a failure.
  std::string describePending(bool timeline) const {
    std::string out;
    char buffer[96];
    if (auto due = loop_.nextDueTime()) {
      std::snprintf(buffer, sizeof buffer, "a job of the main loop is due in %.3f s",
                    std::chrono::duration<double>(*due - loopClock_.now()).count());
      out += buffer;
    }
    if (auto due = clock_.nextDueTime(); timeline && due) {
      std::snprintf(buffer, sizeof buffer, "%sa timer of the views' clock is due in %.3f s", out.empty() ? "" : " and ",
                    *due - clock_.now());
      out += buffer;
    }
    return out + " again";
  }

  // A frame whose only changes are those of a known restless fault met
  // before in this run: its timers, and changes of the views it changed.
  bool excused(const Frame& f) const {
    if (!excuseTimers_ || f.loopJobs > 0 || f.layoutAsked) return false;
    if (f.changes == 0) return true;
    return f.changes < 24 && std::all_of(probe_.changed.begin(), probe_.changed.end(),
                                         [&](const std::string& v) { return excusedViews_.contains(v); });
  }

 public:
  // A known fault kept the app from resting: from now on its restlessness
  // (timers, and changes of the views it changed) passes for rest, so that
  // the run goes on checking for other restlessness at its usual speed.
  void excuseRestlessness() {
    excuseTimers_ = true;
    excusedViews_.insert(restless_.begin(), restless_.end());
  }

 private:
  std::optional<Failure> checkTyped() {
    auto field = typedInto_.lock();
    typedInto_.reset();
    if (!field || !field->window() || field->window()->firstResponder() != field.get()) return std::nullopt;
    auto* input = dynamic_cast<ui::TextInput*>(field.get());
    if (input && input->text().find(typed_) == std::string::npos) {
      return Failure{"typing", "typed \"" + typed_ + "\" into " + identity(*field) + ": once settled it holds \"" +
                                   input->text() + "\""};
    }
    return std::nullopt;
  }

  std::optional<Failure> checkSent() {
    if (!sent_) return std::nullopt;
    const std::string text = std::exchange(sent_, std::nullopt).value();
    chat::ConversationsManager* store = app_->conversations();
    if (!store) return std::nullopt;
    // A Send the app refuses with an alert (the age gate's "Verification
    // failed" for a birth year under the minimum age, say) tells the person
    // why nothing was sent.
    for (ui::Window* w : app_->windows().windows()) {
      const auto& alerts = w->system().alerts;
      const auto before = alertsBeforeSend_.find(w);
      for (std::size_t i = before == alertsBeforeSend_.end() ? 0 : before->second; i < alerts.size(); ++i) {
        if (!alerts[i].dismissed) return std::nullopt;
      }
    }
    // A Send while the composer holds a shortcut tile (the "Ask about
    // Photos" preset's) and no real attachment sends nothing: the first
    // tile grows to ask for its photo or file, and the text stays.
    if (const input::CompositionManager* composer = app_->composer()) {
      const models::Composition& held = composer->composition();
      const auto tiles = held.templateAttachments();
      if (held.text == text && !tiles.empty() && tiles.front().isExpandedHorizontally &&
          held.nonTemplateAttachments().empty()) {
        return std::nullopt;
      }
    }
    const auto messages = store->list().selectedConversation().messages;
    if (std::none_of(messages.begin(), messages.end(), [&](const auto& m) { return m.message == text; })) {
      return Failure{"sent", "sent \"" + text + "\": the selected conversation has no such message (" +
                                 std::to_string(messages.size()) + " messages)"};
    }
    // Sent while the transcript was away from its end, the message goes to
    // the end without a scroll; the jump-down button takes the person there.
    // Sent while the transcript follows its end (the jump-down button's tap
    // asked it to, and no drag has stopped it since), the message goes to
    // the top and the transcript follows its reply's newest lines: a long
    // reply carries the message out of sight above, and at the end there
    // is no jump-down button to offer.
    auto shows = [&] {
      for (ui::Window* w : shownWindowsTopFirst()) {
        if (ui::WindowDriver(*w).find(ui::byText(text))) return true;
      }
      return shown(ui::byId("JumpDownButton")) != nullptr || followsTheEnd();
    };
    // The transcript hears of the conversation's changes throttled (0.1 s,
    // twice) and lays a turn out once its replies are rendered off the main
    // loop, which the app at rest does not wait for: the message is looked
    // for over a few frames before it counts as missing.
    for (int i = 0; i < 60; ++i) {
      if (shows()) return std::nullopt;
      frame(20);
    }
    if (shows()) return std::nullopt;
    return Failure{"sent", "sent \"" + text + "\": the message is stored but no view shows it, and no jump-down button"};
  }

  // Whether the chat's transcript follows its end and shows it.
  bool followsTheEnd() {
    conversation::ChatViewController* chat = app_->chatScreen();
    auto* transcript =
        chat ? dynamic_cast<conversation::ConversationViewController*>(chat->conversationViewController()) : nullptr;
    if (!transcript || !transcript->scrollModel()) return false;
    const appui::ZorbScrollViewModel& scroll = *transcript->scrollModel();
    return scroll.stickToBottom.value() && scroll.isAtBottom.value();
  }

  std::optional<Failure> checkHittable() {
    return hittableFailure(app_->windows(), [this](const ui::View& v, ui::Point at) { return whatTakes(v, at); });
  }

  std::optional<Failure> checkPager() {
    auto main = app_->mainScreen().mainViewController();
    if (!main) return std::nullopt;
    appui::MainHorizontalPagerViewController* pager = main->horizontalPager();
    if (!pager || !pager->isViewLoaded() || !pager->view()->window() || !pager->resolvedDetents) return std::nullopt;
    ui::ScrollView& scroll = pager->scrollView();
    const double x = scroll.contentOffset().x;
    const auto& resolved = *pager->resolvedDetents;
    std::string pages;
    bool onPage = false;
    for (const auto& d : resolved.resolvedDetents) {
      pages += " " + std::string(appui::caseName(d.detent.id)) + "@" + std::to_string(static_cast<int>(d.contentOffset));
      onPage = onPage || std::abs(d.contentOffset - x) < 0.5;
    }
    if (!onPage || scroll.isDragging() || scroll.isDecelerating()) {
      return Failure{"pager", "the pager rests at x " + std::to_string(x) + (scroll.isDragging() ? " (dragging)" : "") +
                                  (scroll.isDecelerating() ? " (decelerating)" : "") + ", between its pages:" + pages};
    }
    const ui::Size window = app_->window().bounds().size;
    for (const auto& d : resolved.resolvedDetents) {
      if (d.detent.id == appui::HorizontalPagerDetentID::leftSidebar) continue;
      if (std::abs(d.resolvedWidth - window.width) > 0.5) {
        return Failure{"pager", std::string("the ") + std::string(appui::caseName(d.detent.id)) + " page is " +
                                    std::to_string(d.resolvedWidth) + " wide in a window " + std::to_string(window.width) + " wide"};
      }
    }
    return std::nullopt;
  }

  // "opened": the conversation on screen holds its whole branch as the
  // backend stores it, and the sidebar, while it shows, lists what the
  // backend lists. Both are read again over a few frames before they count
  // as broken: an opened conversation loads over loopback.
  std::optional<Failure> checkOpened() {
    std::optional<std::string> problem;
    for (int i = 0; i < 60; ++i) {
      problem = openedConversationProblem();
      if (!problem) problem = sidebarProblem();
      if (!problem) return std::nullopt;
      frame(20);
    }
    return Failure{"opened", *problem};
  }

  // The backend's conversations of every caller, by id.
  std::map<std::string, devbackend::DevBackend::StoredConversation> storedByID() const {
    std::map<std::string, devbackend::DevBackend::StoredConversation> out;
    for (auto& [owner, conversations] : backend_->storedConversations()) {
      for (auto& c : conversations) out.emplace(c.id, std::move(c));
    }
    return out;
  }

  // What is wrong with the selected conversation as the app holds it: its
  // messages must be one branch of the stored ones, from the first turn to a
  // turn nothing follows (the transcript draws what the app holds).
  std::optional<std::string> openedConversationProblem() {
    chat::ConversationsManager* store = app_->conversations();
    if (!store || generating()) return std::nullopt;
    const models::Conversation selected = store->list().selectedConversation();
    if (!selected.conversationID) return std::nullopt;
    const auto stored = storedByID();
    auto it = stored.find(*selected.conversationID);
    if (it == stored.end()) return std::nullopt;  // a temporary or companion conversation
    const auto& responses = it->second.responses;
    std::map<std::string, std::string> parentOf;
    std::set<std::string> parents;
    for (const auto& r : responses) {
      parentOf[r.id] = r.parentID;
      if (!r.parentID.empty()) parents.insert(r.parentID);
    }
    std::string storedList, heldList;
    for (const auto& r : responses) storedList += " " + r.id + (r.parentID.empty() ? "" : "<" + r.parentID);
    for (const models::Message& m : selected.messages) heldList += " " + m.responseID.value_or("(unsent)");
    const std::string name = "conversation " + *selected.conversationID + " (stored, each with its parent:" +
                             storedList + "; held:" + heldList + ")";
    if (responses.empty()) return std::nullopt;
    if (selected.messages.empty()) return name + ": the app holds none of its messages";
    std::string expectedParent;
    for (const models::Message& m : selected.messages) {
      if (!m.responseID) return std::nullopt;  // a turn still being sent
      auto p = parentOf.find(*m.responseID);
      if (p == parentOf.end()) return name + ": it holds message " + *m.responseID + ", which the backend does not store";
      if (p->second != expectedParent) {
        return name + ": message " + *m.responseID + " follows " + (expectedParent.empty() ? "nothing" : expectedParent) +
               " on screen but " + (p->second.empty() ? "nothing" : p->second) + " in the backend";
      }
      expectedParent = *m.responseID;
    }
    if (parents.contains(expectedParent)) {
      return name + ": it ends at " + expectedParent + ", which the backend has a later turn after";
    }
    return std::nullopt;
  }

  // While the sidebar shows: every conversation the backend lists, down to
  // as many as the sidebar has received, is in its list.
  std::optional<std::string> sidebarProblem() {
    sidebar::SidebarController* side = app_->sidebar();
    if (!side) return std::nullopt;
    bool shows = false;
    for (ui::Window* w : shownWindowsTopFirst()) {
      ui::WindowDriver hands(*w);
      if (ui::View* field = hands.find(ui::byId("sidebar-search-field"))) shows = shows || hands.isVisible(*field);
    }
    if (!shows) return std::nullopt;
    const sidebar::SidebarState state = side->state().value();
    if (!state.conversations || state.fetchState.is(chat::ConversationsFetchState::Case::startedFetching)) return std::nullopt;
    std::set<std::string> held;
    for (const models::Conversation& c : *state.conversations->list()) {
      if (c.conversationID) held.insert(*c.conversationID);
    }
    std::size_t looked = 0;
    for (const auto& [owner, conversations] : backend_->storedConversations()) {
      for (const auto& c : conversations) {
        if (looked++ >= held.size()) break;
        if (!held.contains(c.id)) {
          return "the sidebar shows " + std::to_string(held.size()) + " conversations but not " + c.id +
                 ", which the backend lists (" + std::to_string(conversations.size()) + " in all)";
        }
      }
    }
    return std::nullopt;
  }

  std::optional<Failure> checkLayout() {
    for (ui::Window* w : shownWindowsTopFirst()) {
      for (const ui::LayoutFinding& finding : ui::layoutAudit(*w)) {
        if (!allowed(finding)) return Failure{"layout", ui::describe(finding)};
      }
    }
    return std::nullopt;
  }

  bool verbose_ = false;
  std::map<std::string, double> checkSeconds_;
  CountingTimeline counting_{clock_};
  RestProbe probe_;
  bool tablet_ = false;
  bool dark_ = false;
  std::weak_ptr<ui::View> typedInto_;
  std::string typed_;
  std::optional<std::string> sent_;
  std::map<const ui::Window*, std::size_t> alertsBeforeSend_;  // each window's alerts before the last Send
  std::set<std::string> restless_;
  bool excuseTimers_ = false;
  std::set<std::string> excusedViews_;
};

const std::vector<std::pair<StepKind, const char*>> kKindNames = {
    {StepKind::tap, "tap"},       {StepKind::type, "type"},     {StepKind::returnKey, "return"},
    {StepKind::drag, "drag"},     {StepKind::wheel, "wheel"},   {StepKind::prompt, "prompt"},
    {StepKind::resize, "resize"}, {StepKind::appearance, "appearance"}, {StepKind::settle, "settle"},
    {StepKind::answer, "answer"}};

// Runs `next` steps on one fresh app, checking after each; known faults
// are counted. `next` gives the next step, or nothing at the end.
RunResult drive(const std::function<std::optional<Step>(ExplorerApp&, int)>& next, bool verbose, int total,
               const std::string& journalFile = {}, int memoryEvery = 0) {
  RunResult result;
  std::ofstream journal;
  if (!journalFile.empty()) journal.open(journalFile);
  const auto began = Clock::now();
  ExplorerApp app(verbose);
  if (!app.start()) {
    result.failure = Failure{"start", "the app did not start"};
    app.stop();
    return result;
  }
  std::set<std::string> knownSeen;
  for (int i = 0;; ++i) {
    std::optional<Step> step = next(app, i);
    if (!step) break;
    result.steps.push_back(*step);
    if (verbose) std::printf("step %d: %s\n", i, describe(*step).c_str());
    // Each step on file before it runs: a crash leaves its replay there.
    if (journal) journal << describe(*step) << std::endl;
    // A known fault is counted, and the step's other checks go on.
    auto known = [&](const Failure& failure) {
      const KnownFault* fault = knownFaultsAllowed ? knownFault(failure) : nullptr;
      if (!fault) return false;
      const std::string line = failure.invariant + ": " + fault->reason;
      if (knownSeen.insert(line).second) result.known.push_back(line + " (first at step " + std::to_string(i) + ")");
      if (failure.invariant == "idle") app.excuseRestlessness();
      return true;
    };
    std::optional<Failure> failure = app.run(*step, known);
    if (i + 1 == 500) result.peakKilobytesAt500 = peakKilobytes();
    if (memoryEvery > 0 && (i + 1) % memoryEvery == 0) printMemory(i + 1);
    if (failure) {
      result.failure = std::move(failure);
      break;
    }
  }
  result.peakKilobytesAtEnd = peakKilobytes();
  if (verbose) {
    std::ofstream("explorer-tree.txt") << app.tree();
    app.drawTo("explorer-screen.png");
    std::printf("explorer: the windows' views at the end are in explorer-tree.txt, as they show in explorer-screen.png\n");
    for (const auto& [name, seconds] : app.checkSeconds()) std::printf("explorer: check %s took %.2f s\n", name.c_str(), seconds);
  }
  if (!result.failure && total >= 1000 && result.peakKilobytesAt500 > 0 &&
      static_cast<double>(result.peakKilobytesAtEnd) > 1.2 * static_cast<double>(result.peakKilobytesAt500)) {
    result.failure = Failure{"memory", "peak resident memory grew from " + std::to_string(result.peakKilobytesAt500) +
                                           " kB after 500 steps to " + std::to_string(result.peakKilobytesAtEnd) + " kB"};
  }
  app.stop();
  result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  return result;
}

}  // namespace

bool knownFaultsAllowed = true;

struct ExploredApp::Impl {
  ExplorerApp app{false};
  bool started = false;
  std::vector<std::string> known;
};

ExploredApp::ExploredApp() : impl_(std::make_unique<Impl>()) {}

ExploredApp::~ExploredApp() {
  if (impl_->started) impl_->app.stop();
}

bool ExploredApp::start() {
  impl_->started = true;
  return impl_->app.start() && !impl_->app.checkIdle();
}

runtime::MainLoop& ExploredApp::loop() { return impl_->app.mainLoop(); }

ui::Timeline& ExploredApp::timeline() { return impl_->app.views(); }

ui::WindowStack& ExploredApp::windows() { return impl_->app.windowStack(); }

bool ExploredApp::tap(const std::string& text) { return impl_->app.tapText(text); }

bool ExploredApp::tapLabelled(const std::string& label) { return impl_->app.tapLabel(label); }

std::optional<ui::Point> ExploredApp::centreOf(const std::string& identifier) { return impl_->app.centreOf(identifier); }

std::optional<Failure> ExploredApp::checkIdle() { return impl_->app.checkIdle(); }

std::optional<Failure> ExploredApp::run(const Step& step) {
  return impl_->app.run(step, [this](const Failure& failure) {
    if (!knownFault(failure)) return false;
    impl_->known.push_back(failure.invariant + ": " + failure.message);
    if (failure.invariant == "idle") impl_->app.excuseRestlessness();
    return true;
  });
}

const std::vector<std::string>& ExploredApp::known() const { return impl_->known; }

std::string describe(const Step& step) {
  nlohmann::json j;
  for (const auto& [kind, name] : kKindNames) {
    if (kind == step.kind) j["kind"] = name;
  }
  switch (step.kind) {
    case StepKind::tap:
    case StepKind::answer:
      j["x"] = step.x;
      j["y"] = step.y;
      j["aim"] = step.text;
      break;
    case StepKind::drag:
    case StepKind::wheel:
      j["x"] = step.x;
      j["y"] = step.y;
      j["dx"] = step.dx;
      j["dy"] = step.dy;
      if (!step.text.empty()) j["aim"] = step.text;
      break;
    case StepKind::type:
    case StepKind::prompt:
      j["text"] = step.text;
      break;
    case StepKind::resize:
      j["tablet"] = step.flag;
      break;
    case StepKind::appearance:
      j["dark"] = step.flag;
      break;
    case StepKind::settle:
      if (!step.text.empty()) j["why"] = step.text;
      break;
    case StepKind::returnKey:
      break;
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Step> parseStep(const std::string& line) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return std::nullopt;
  Step step;
  const std::string kind = j["kind"].get<std::string>();
  const auto named = std::find_if(kKindNames.begin(), kKindNames.end(), [&](const auto& k) { return kind == k.second; });
  if (named == kKindNames.end()) return std::nullopt;
  step.kind = named->first;
  step.x = j.value("x", 0.0);
  step.y = j.value("y", 0.0);
  step.dx = j.value("dx", 0.0);
  step.dy = j.value("dy", 0.0);
  step.text = j.value("text", j.value("aim", j.value("why", std::string())));
  step.flag = j.value("tablet", j.value("dark", false));
  return step;
}

RunResult explore(const RunOptions& options) {
  std::mt19937 rng(options.seed);
  return drive(
      [&](ExplorerApp& app, int i) -> std::optional<Step> {
        if (i >= options.steps) return std::nullopt;
        return app.choose(rng);
      },
      options.verbose, options.steps, "explorer-steps-seed-" + std::to_string(options.seed) + ".jsonl",
      options.memoryEvery);
}

RunResult replay(const std::vector<Step>& steps, bool verbose) {
  return drive(
      [&](ExplorerApp&, int i) -> std::optional<Step> {
        if (i >= static_cast<int>(steps.size())) return std::nullopt;
        return steps[static_cast<std::size_t>(i)];
      },
      verbose, static_cast<int>(steps.size()));
}

std::vector<Step> shrink(std::vector<Step> steps, const std::string& invariant, double seconds) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto stillFails = [&](const std::vector<Step>& candidate) {
    const RunResult r = replay(candidate);
    return r.failure && r.failure->invariant == invariant;
  };
  // Chunks of halving size, each left out while the rest still fails.
  for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2); chunk >= 1 && Clock::now() < until; chunk /= 2) {
    for (std::size_t at = 0; at < steps.size() && Clock::now() < until;) {
      // The failing step itself stays last.
      if (at + 1 >= steps.size()) break;
      const std::size_t end = std::min(at + chunk, steps.size() - 1);
      std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at));
      candidate.insert(candidate.end(), steps.begin() + static_cast<std::ptrdiff_t>(end), steps.end());
      if (stillFails(candidate)) {
        std::printf("explorer: shrunk to %zu steps\n", candidate.size());
        steps = std::move(candidate);
      } else {
        at = end;
      }
    }
    if (chunk == 1) break;
  }
  return steps;
}

}  // namespace zorb::root::explorer
