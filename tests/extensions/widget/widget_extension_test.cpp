// The widget extension plug-in as a host opens it: the bundle per system
// version, the static timelines, the drawn link regions and the intents on
// virtual time.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "extensions/widget/widget_extension_abi.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::widget {
namespace {

namespace fs = std::filesystem;

struct Plugin {
  ZorbWidgetsFn widgets = nullptr;
  ZorbTimelineFn timeline = nullptr;
  ZorbRenderFn render = nullptr;
  ZorbPerformFn perform = nullptr;
  ZorbRenderActivityFn renderActivity = nullptr;
};

const Plugin& plugin() {
  static Plugin p = [] {
    Plugin out;
    void* library = dlopen(ZORB_WIDGET_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return out;
    auto entry = reinterpret_cast<ZorbWidgetExtensionEntry>(dlsym(library, "zorb_widget_extension"));
    const ZorbWidgetExtension* table = entry ? entry() : nullptr;
    if (table == nullptr || table->abi_version != ZORB_WIDGET_EXTENSION_ABI_VERSION) return out;
    out.widgets = table->widgets;
    out.timeline = table->timeline;
    out.render = table->render;
    out.perform = table->perform;
    out.renderActivity = table->render_activity;
    return out;
  }();
  return p;
}

std::vector<std::string> kinds(int system) {
  std::vector<ZorbWidgetInfo> list(plugin().widgets(system, nullptr, 0));
  plugin().widgets(system, list.data(), list.size());
  std::vector<std::string> out;
  for (const auto& w : list) out.push_back(w.kind);
  return out;
}

TEST(WidgetBundleTest, TheControlIsOfferedFromSystem18AndTimelinesAreNeverReloaded) {
  ASSERT_NE(plugin().widgets, nullptr) << dlerror();
  EXPECT_EQ(kinds(17), (std::vector<std::string>{"ZorbNewLockScreen", "ZorbVoiceLockScreen", "ZorbComposeWidget"}));
  EXPECT_EQ(kinds(18),
            (std::vector<std::string>{"ZorbControl", "ZorbNewLockScreen", "ZorbVoiceLockScreen", "ZorbComposeWidget"}));

  double date = 0;
  const char* policy = nullptr;
  EXPECT_EQ(plugin().timeline("ZorbComposeWidget", 1234.5, &date, 1, &policy), 1);
  EXPECT_EQ(date, 1234.5);
  EXPECT_STREQ(policy, "never");
  EXPECT_EQ(plugin().timeline("ZorbWidgetX", 0, &date, 1, &policy), -1);
}

TEST(WidgetBundleTest, ThePluginExportsItsOperationsThroughOneEntryOnly) {
  void* library = dlopen(ZORB_WIDGET_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_NE(dlsym(library, "zorb_widget_extension"), nullptr);
  for (const char* name : {"zorb_widget_extension_widgets", "zorb_widget_extension_render", "zorb_widget_extension_perform"}) {
    EXPECT_EQ(dlsym(library, name), nullptr) << name;
  }
  dlclose(library);
}

struct Drawn {
  int status = -1;
  std::map<std::string, std::vector<double>> links;  // url: x, y, w, h
  std::string whole;
  std::string error;
};

class WidgetDrawingTest : public ::testing::Test {
 protected:
  Drawn draw(const char* kind, const char* family, double w, double h, bool accented = false) {
    const std::string png = (folder_ / (std::string(kind) + ".png")).string();
    ZorbWidgetRenderRequest request{kind, family, w, h, 2, accented ? 1 : 0, 0, png.c_str()};
    ZorbWidgetLink links[8];
    std::size_t count = 0;
    const char* whole = "";
    char error[256] = "";
    Drawn d;
    d.status = plugin().render(&request, links, 8, &count, &whole, error, sizeof error);
    for (std::size_t i = 0; i < count && i < 8; ++i) {
      d.links[links[i].url] = {links[i].x, links[i].y, links[i].width, links[i].height};
    }
    d.whole = whole;
    d.error = error;
    return d;
  }
  foundation::ScratchFolder scratch_{"zorb-widget"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(WidgetDrawingTest, TheComposeWidgetLaysOutTheLogoCapsuleAndTwo64PointCircles) {
  for (bool accented : {false, true}) {
    Drawn d = draw("ZorbComposeWidget", "systemSmall", 170, 170, accented);
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(d.whole, "");
    ASSERT_EQ(d.links.size(), 3u);
    // The logo: 28 pt tall plus 17 pt above and below, across the width
    // inside 12 pt of padding.
    const auto& logo = d.links["widget/logo"];
    EXPECT_DOUBLE_EQ(logo[0], 12);
    EXPECT_DOUBLE_EQ(logo[2], 146);
    EXPECT_DOUBLE_EQ(logo[3], 62);
    const auto& compose = d.links["widget/compose"];
    const auto& voice = d.links["widget/voice-mode"];
    // The row (two circles, the spacer and the default spacing) is centred.
    EXPECT_DOUBLE_EQ(compose[0] + voice[0] + voice[2], 170);
    EXPECT_GE(voice[0] - (compose[0] + compose[2]), 16) << "the spacer keeps the circles apart";
    for (const auto* circle : {&compose, &voice}) {
      EXPECT_DOUBLE_EQ((*circle)[2], 64);
      EXPECT_DOUBLE_EQ((*circle)[3], 64);
      EXPECT_GT((*circle)[1], logo[1] + logo[3]) << "the circles sit below the logo";
    }
    EXPECT_TRUE(fs::file_size(folder_ / "ZorbComposeWidget.png") > 0);
  }
  // Any other family draws an empty widget without links.
  Drawn medium = draw("ZorbComposeWidget", "systemMedium", 338, 158);
  ASSERT_EQ(medium.status, 0) << medium.error;
  EXPECT_TRUE(medium.links.empty());
}

TEST_F(WidgetDrawingTest, LockScreenWidgetsOpenTheirLinkFromTheWholeWidget) {
  Drawn chat = draw("ZorbNewLockScreen", "accessoryCircular", 72, 72);
  ASSERT_EQ(chat.status, 0) << chat.error;
  EXPECT_EQ(chat.whole, "widget/lockscreen");
  // The logo symbol in white, its mark in the middle: neither an empty
  // ring nor a plain disc.
  auto picture = ui::readImageFile(folder_ / "ZorbNewLockScreen.png");
  ASSERT_TRUE(picture.ok());
  int white = 0, dark = 0;
  for (int y = 54; y < 90; ++y) {
    for (int x = 54; x < 90; ++x) {
      const auto p = picture->pixels()->at(x, y);
      white += p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200;
      dark += p[0] < 100 || p[3] < 100;
    }
  }
  EXPECT_GT(white, 60) << "the logo's mark in the middle";
  EXPECT_GT(dark, 60) << "with the lock screen showing around its strokes";
  Drawn voice = draw("ZorbVoiceLockScreen", "accessoryCircular", 72, 72);
  EXPECT_EQ(voice.whole, "widget/voice-mode");
}

TEST_F(WidgetDrawingTest, UnknownKindsFamiliesAndSizesAreRefusedAndWriteNothing) {
  const struct {
    const char* kind;
    const char* family;
    double size;
    const char* error;
  } cases[] = {{"ZorbWidgetX", "systemSmall", 170, "unknown widget kind"},
               {"ZorbComposeWidget", "systemHuge", 170, "unknown widget family"},
               {"ZorbComposeWidget", "systemSmall", -1, "out of range"}};
  for (const auto& c : cases) {
    Drawn d = draw(c.kind, c.family, c.size, c.size);
    EXPECT_EQ(d.status, -1) << c.kind;
    EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
    EXPECT_FALSE(fs::exists(folder_ / (std::string(c.kind) + ".png"))) << c.kind;
  }
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DrawnActivity {
  int status = -1;
  std::map<std::string, std::vector<double>> buttons;  // intent: x, y, w, h
  std::string error;
  std::string png;
};

DrawnActivity drawActivity(const fs::path& png, const char* presentation, const char* state, double textScale = 1,
                           const char* pressed = nullptr) {
  ZorbActivityRenderRequest request{presentation, state, 364, 84, 2, textScale, pressed, png.c_str()};
  ZorbWidgetLink buttons[8];
  std::size_t count = 0;
  char error[256] = "";
  DrawnActivity d;
  d.status = plugin().renderActivity(&request, buttons, 8, &count, error, sizeof error);
  for (std::size_t i = 0; i < count && i < 8; ++i) {
    d.buttons[buttons[i].url] = {buttons[i].x, buttons[i].y, buttons[i].width, buttons[i].height};
  }
  d.error = error;
  if (d.status == 0) d.png = readAll(png);
  return d;
}

constexpr const char* kQuiet = R"({"speaking":false,"muted":false,"deafened":false})";

TEST_F(WidgetDrawingTest, ActivityButtonsAre40PointsAndGrowWithTheTextSize) {
  for (double textScale : {1.0, 1.5}) {
    DrawnActivity d = drawActivity(folder_ / "a.png", "lockScreen", kQuiet, textScale);
    ASSERT_EQ(d.status, 0) << d.error;
    ASSERT_EQ(d.buttons.size(), 3u);
    const auto& mute = d.buttons["VoiceModeMuteIntent"];
    const auto& deafen = d.buttons["VoiceModeDeafenIntent"];
    const auto& close = d.buttons["VoiceModeCloseIntent"];
    for (const auto* b : {&mute, &deafen, &close}) {
      EXPECT_DOUBLE_EQ((*b)[2], 40 * textScale);
      EXPECT_DOUBLE_EQ((*b)[3], 40 * textScale);
    }
    // 8 pt apart, the last one 16 pt from the trailing edge.
    EXPECT_DOUBLE_EQ(deafen[0] - (mute[0] + mute[2]), 8);
    EXPECT_DOUBLE_EQ(close[0] - (deafen[0] + deafen[2]), 8);
    EXPECT_DOUBLE_EQ(close[0] + close[2], 364 - 16);
  }
}

TEST_F(WidgetDrawingTest, OnlyMutedAndDeafenedChangeTheActivitysPixels) {
  const char* states[] = {kQuiet, R"({"speaking":true,"muted":false,"deafened":false})",
                          R"({"speaking":false,"muted":true,"deafened":false})",
                          R"({"speaking":false,"muted":false,"deafened":true})"};
  for (const char* presentation : {"lockScreen", "expanded", "compactTrailing"}) {
    std::vector<std::string> pngs;
    for (const char* state : states) {
      DrawnActivity d = drawActivity(folder_ / "s.png", presentation, state);
      ASSERT_EQ(d.status, 0) << d.error;
      pngs.push_back(d.png);
    }
    EXPECT_EQ(pngs[0], pngs[1]) << presentation << ": speaking draws nothing";
    EXPECT_NE(pngs[0], pngs[2]) << presentation << ": muted shows";
    if (std::string(presentation) != "compactTrailing") {
      EXPECT_NE(pngs[0], pngs[3]) << presentation << ": deafened shows";
    }
  }
  // A pressed button draws differently from the same state unpressed.
  EXPECT_NE(drawActivity(folder_ / "p.png", "lockScreen", kQuiet, 1, "mute").png,
            drawActivity(folder_ / "q.png", "lockScreen", kQuiet).png);
}

TEST_F(WidgetDrawingTest, MalformedActivityStatesAndPresentationsAreRefused) {
  const struct {
    const char* presentation;
    const char* state;
    const char* error;
  } cases[] = {{"lockScreen", R"({"speaking":false,"muted":false})", "lacks \"deafened\""},
               {"lockScreen", "{", "not JSON"},
               {"lockScreen", R"({"speaking":false,"muted":"yes","deafened":false})", "\"muted\" is not a boolean"},
               {"sidebar", kQuiet, "unknown activity presentation"}};
  for (const auto& c : cases) {
    DrawnActivity d = drawActivity(folder_ / "bad.png", c.presentation, c.state);
    EXPECT_EQ(d.status, -1) << c.state;
    EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
    EXPECT_FALSE(fs::exists(folder_ / "bad.png"));
  }
}

// A host clock that resumes sleepers only when the test says so.
struct VirtualClock {
  struct Sleeper {
    double seconds;
    void (*resume)(void*, int);
    void* arg;
  };
  std::vector<Sleeper> sleepers;
  ZorbIntentClock abi() {
    return {[](void* host, double seconds, void (*resume)(void*, int), void* arg) {
              static_cast<VirtualClock*>(host)->sleepers.push_back({seconds, resume, arg});
            },
            this};
  }
};

struct Outcome {
  bool done = false;
  std::string error;
};

void record(void* token, const char* error) {
  auto* o = static_cast<Outcome*>(token);
  o->done = true;
  if (error) o->error = error;
}

TEST(WidgetIntentsTest, MuteAndDeafenWait50MillisecondsCloseAndOpenCompleteAtOnce) {
  for (const char* name : {"VoiceModeMuteIntent", "VoiceModeDeafenIntent"}) {
    for (bool cancel : {false, true}) {
      VirtualClock clock;
      ZorbIntentClock abi = clock.abi();
      Outcome outcome;
      int opens = -1;
      ASSERT_EQ(plugin().perform(name, &abi, record, &outcome, &opens), 0);
      EXPECT_EQ(opens, 0);
      EXPECT_FALSE(outcome.done) << name << " waits first";
      ASSERT_EQ(clock.sleepers.size(), 1u);
      EXPECT_DOUBLE_EQ(clock.sleepers[0].seconds, 0.05);
      clock.sleepers[0].resume(clock.sleepers[0].arg, cancel ? 1 : 0);
      EXPECT_TRUE(outcome.done);
      EXPECT_EQ(outcome.error, cancel ? "cancelled" : "") << name;
    }
  }
  for (const auto& [name, opensApp] : {std::pair{"VoiceModeCloseIntent", 0}, std::pair{"OpenZorb", 1}}) {
    VirtualClock clock;
    ZorbIntentClock abi = clock.abi();
    Outcome outcome;
    int opens = -1;
    ASSERT_EQ(plugin().perform(name, &abi, record, &outcome, &opens), 0);
    EXPECT_TRUE(outcome.done) << name;
    EXPECT_TRUE(clock.sleepers.empty());
    EXPECT_EQ(opens, opensApp) << name;
  }
  Outcome unknown;
  EXPECT_EQ(plugin().perform("LaunchRocketIntent", nullptr, record, &unknown, nullptr), -1);
  EXPECT_FALSE(unknown.done);
}

}  // namespace
}  // namespace zorb::widget
