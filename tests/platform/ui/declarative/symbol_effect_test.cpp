// Symbol effects are recorded when their trigger or symbol changes, never
// for the first value; content in a forced appearance can take only the
// size it needs.
#include "platform/ui/declarative/symbol_effect.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

// Both passes of the loop below share one instance, so its values carry over. The fields are
// plain: the test calls objectWillChange() after each write to have the observing component
// evaluated again.
struct Trigger : ObservableObject {
  int taps = 0;
  std::string symbol = "play.fill";
};

TEST(SymbolEffectTest, EffectsAreRecordedOnChangesOnlyAndOnlyWithALog) {
  auto trigger = std::make_shared<Trigger>();
  auto log = std::make_shared<SymbolEffectLog>();
  // The pass with the log has to run first: it leaves two records, and the second pass checks that
  // this count stays at 2.
  for (const bool withLog : {true, false}) {
    TestApp app;
    Node body = Component([trigger](BuildContext& ctx) {
      ctx.observe(trigger);
      return VStack({symbolEffect(ImageNode(Image::systemNamed("arrow.clockwise")), {SymbolEffectKind::rotate, 3},
                                  trigger->taps, "seek"),
                     contentTransition(ImageNode(Image::systemNamed(trigger->symbol)),
                                       {SymbolEffectKind::replaceDownUp, 3}, trigger->symbol, "playPause")});
    });
    app.setRoot(withLog ? body.environmentObject(log) : body);
    app.advance(0.1);
    const std::size_t before = log->records().size();
    EXPECT_EQ(before, withLog ? 0u : 2u) << "nothing for the first values";
    // A step of two is still one change of the trigger, so it adds one record, not two.
    trigger->taps += 2;
    trigger->objectWillChange();
    app.advance(0.1);
    // Toggled rather than assigned, because the second pass starts from "pause.fill" and an equal
    // value would be no change.
    trigger->symbol = trigger->symbol == "play.fill" ? "pause.fill" : "play.fill";
    trigger->objectWillChange();
    app.advance(0.1);
    if (!withLog) {
      EXPECT_EQ(log->records().size(), 2u) << "the other app's log is untouched";
      continue;
    }
    EXPECT_EQ(log->count(SymbolEffectKind::rotate, "seek"), 1);
    // Asserted, not expected, since back() below needs a record to exist.
    ASSERT_EQ(log->count(SymbolEffectKind::replaceDownUp, "playPause"), 1);
    EXPECT_EQ(log->records().back().effect.speed, 3);
  }
}

TEST(SymbolEffectTest, ContentInAForcedAppearanceCanTakeOnlyTheSizeItNeeds) {
  TestApp app;
  // The spacer competes for the window's height, so the 40 points checked below show that the
  // override did not take the height offered to it.
  app.setRoot(VStack({ColorSchemeOverrideSizedToContent(UserInterfaceStyle::dark,
                                                        Rectangle().frame(120, 40).accessibilityIdentifier("dark")),
                      Spacer()}));
  app.advance(0.1);
  const View* dark = app.find(byId("dark"));
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->traitCollection().userInterfaceStyle, UserInterfaceStyle::dark);
  const Rect frame = app.frameInWindow(*dark);
  EXPECT_NEAR(frame.height(), 40, 0.5);
  EXPECT_NEAR(frame.minY(), 47, 0.5) << "at the top: the spacer below took the rest";
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
