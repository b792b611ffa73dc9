// Object boxes from the voice session's box subject on the virtual clock:
// placement in the whole layer, near-full boxes ignored, a replaced box
// moving at once, the same box twice fading by the first arrival's clock.
#include "app/voice/screen/detected_object_view.h"

#include <gtest/gtest.h>

#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

struct BoxHost {
  testing::VoiceScreenRig rig;
  ui::TestApp app{{.screen = {400, 800}, .safeArea = {}, .loop = &rig.loop}};
  BoxHost() {
    app.setRoot(DetectedObjectView(*rig.env->voiceManager));
    app.advance(0.1);
  }
  bool shown() { return shows(app, ui::byId("detectedObject.box")); }
  ui::Rect frame() { return app.frameInWindow(*app.find(ui::byId("detectedObject.box"))); }
  void send(UnitRect r) {
    rig.voice->status().drawBoundingBox().send(r);
    app.advance(0.5);
  }
};

TEST(DetectedObjectViewTest, BoxesArePlacedInTheWholeLayerAndFadeTwoSecondsAfterArriving) {
  BoxHost host;
  EXPECT_FALSE(host.shown());
  host.send({0.25, 0.5, 0.5, 0.25});
  ASSERT_TRUE(host.shown());
  const ui::Rect f = host.frame();
  EXPECT_NEAR(f.minX(), 100, 0.5);
  EXPECT_NEAR(f.minY(), 400, 0.5);
  EXPECT_NEAR(f.width(), 200, 0.5);
  EXPECT_NEAR(f.height(), 200, 0.5);
  host.app.advance(2);
  EXPECT_FALSE(host.shown());
}

TEST(DetectedObjectViewTest, OnlyBoxesCoveringBothSidesAreIgnored) {
  static const struct {
    UnitRect box;
    bool drawn;
  } cases[] = {
      {{0, 0, 0.995, 0.995}, false},
      {{0, 0, 0.99, 0.995}, true},
      {{0, 0, 0.995, 0.99}, true},
      // Past the picture's edges: drawn as it is, unclamped.
      {{0.8, 0.9, 0.5, 0.5}, true},
  };
  for (const auto& c : cases) {
    BoxHost host;
    host.send(c.box);
    EXPECT_EQ(host.shown(), c.drawn) << c.box.width << " x " << c.box.height;
    if (c.drawn) {
      EXPECT_NEAR(host.frame().width(), c.box.width * 400, 0.5);
    }
  }
}

TEST(DetectedObjectViewTest, ANewBoxMovesAtOnceAndTheSameBoxTwiceFadesByTheFirstArrival) {
  BoxHost host;
  host.send({0.1, 0.1, 0.2, 0.2});
  host.app.advance(1);  // 1.5 s after the first box
  host.send({0.5, 0.5, 0.25, 0.25});
  EXPECT_NEAR(host.frame().minX(), 200, 0.5);
  host.app.advance(0.5);  // past the first box's 2 s: its timer does nothing
  EXPECT_TRUE(host.shown());
  host.app.advance(1.5);
  EXPECT_FALSE(host.shown());

  BoxHost same;
  same.send({0.1, 0.1, 0.2, 0.2});
  same.app.advance(1);
  same.send({0.1, 0.1, 0.2, 0.2});  // 1.5 s after the first
  same.app.advance(0.5);           // 2.5 s after the first, 1 s after the second
  EXPECT_FALSE(same.shown());
}

}  // namespace
}  // namespace zorb::voice
