// The read-aloud bar on a scripted player (virtual clock), drawn to PNG files
// in the build folder's "renders" directory in each look.
#include "app/input/toolbar/text_to_speech_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/app/input/toolbar/scripted_text_to_speech_player.h"
#include "app/input/review_looks.h"
#include "platform/ui/declarative/symbol_effect.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

// Fractions are cut, not rounded (59.9 stays 0:59), and minutes run past the hour: 3725 = 62 * 60
// + 5. NaN, infinities and values such as 1e20, too large even for a 64-bit integer, have to give
// 0:00, since converting them to an integer is undefined.
TEST(ElapsedTimeTextTest, WholeSecondsAsMinutesAndSeconds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"},      {59.9, "0:59"},  {60, "1:00"},     {754.2, "12:34"},
               {3725, "62:05"},  {std::nan(""), "0:00"}, {kInf, "0:00"}, {-kInf, "0:00"},
               {1e20, "0:00"},   {-1e20, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(elapsedTimeText(c.seconds), c.text) << c.seconds;
}

// show() hands the bar whatever player_ points to at that moment, so a test that needs another
// length or a failure replaces player_ before calling show() or render().
class TextToSpeechBarTest : public ::testing::Test {
 protected:
  // A failed creation is tolerated: fonts_ stays null, show() passes that null on as the measurer,
  // and the tests still run.
  void SetUp() override {
    auto fonts = ui::FreeTypeTextMeasurer::create();
    if (fonts) {
      fonts_ = std::move(fonts).value();
      options_.fonts = fonts_.get();
    }
  }
  // The app is not given loop_, so a test moves the player's time itself with loop_.advance and
  // the bar's time with app->advance.
  std::unique_ptr<ui::TestApp> show(ui::Size size = {390, 844}, ui::TraitCollection traits = ui::TraitCollection::phone()) {
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = size, .traits = traits, .measurer = fonts_.get()});
    app->setRoot(VStack({Spacer(), TextToSpeechBar(player_, manager_).padding()})
                     .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
    // Long enough for a first pass, yet short enough that the opening loading look is still up
    // when show() returns.
    app->advance(0.01);
    return app;
  }
  // The bar in the four looks, to "read_aloud_<state>_<look>.png".
  void render(const std::string& state) {
    const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
    std::filesystem::create_directories(dir);
    for (const auto& look : testing::reviewLooks()) {
      // Each look gets a new app on the same player. Nothing here advances loop_, so the player
      // keeps its state from one picture to the next.
      auto app = show(look.size, look.traits);
      app->advance(0.5);  // past the opening loading look
      EXPECT_TRUE(ui::ViewRenderer::writePng(app->window(), dir / ("read_aloud_" + state + "_" + look.name + ".png"),
                                             options_));
    }
  }
  static bool has(ui::TestApp& app, const char* id) { return app.find(ui::byId(id)) != nullptr; }
  // ASSERT_NE leaves only this helper: when the control is missing, the failure is recorded and
  // the calling test carries on. The short advance lets the bar take up the change before the next
  // check.
  static void tap(ui::TestApp& app, const char* id) {
    const ui::View* v = app.find(ui::byId(id));
    ASSERT_NE(v, nullptr) << id;
    app.tap(*v);
    app.advance(0.01);
  }

  // The player keeps a reference to loop_, which refers to clock_, so this order destroys the
  // player first.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<ScriptedTextToSpeechPlayer> player_ = std::make_shared<ScriptedTextToSpeechPlayer>(loop_, 90.0);
  std::shared_ptr<TextToSpeechManager> manager_ = std::make_shared<TextToSpeechManager>();
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
};

TEST_F(TextToSpeechBarTest, OpensLoadingThenFollowsThePlayersControls) {
  player_->play();
  // Loading takes 200 ms and the first tick is due 100 ms later, so playback has just begun, at a
  // position near zero.
  loop_.advance(300ms);
  ASSERT_TRUE(player_->isPlaying.value());

  auto app = show();
  // The opening loading look even though the player plays: seeks are off.
  EXPECT_TRUE(has(*app, "ttsLoading"));
  tap(*app, "ttsSeekForward");
  // A seek that went through would have put the position at about 15.
  EXPECT_LT(player_->currentTime.value(), 1);
  app->advance(0.3);
  EXPECT_FALSE(has(*app, "ttsLoading"));
  EXPECT_TRUE(has(*app, "ttsPause"));

  // The bar's height, plus its margin, reaches the manager.
  const ui::View* bar = app->find(ui::byId("textToSpeechBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(manager_->textToSpeechBarHeight.value(), app->frameInWindow(*bar).height() + 16, 0.5);
  const ui::View* time = app->find(ui::byId("ttsTime"));
  ASSERT_NE(time, nullptr);
  EXPECT_GE(app->frameInWindow(*time).width(), 52);

  // Pausing cancels the ticks, so the positions below can be compared exactly.
  tap(*app, "ttsPause");
  EXPECT_FALSE(player_->isPlaying.value());
  EXPECT_TRUE(has(*app, "ttsPlay"));

  // Seeks go 15 s from the current position (the player clamps them).
  player_->seek(10);
  app->advance(0.01);
  // 10 - 15 = -5 is clamped to 0, and the forward seek then starts from 0, not from -5, and
  // reaches 15.
  tap(*app, "ttsSeekBack");
  EXPECT_EQ(player_->currentTime.value(), 0);
  tap(*app, "ttsSeekForward");
  EXPECT_EQ(player_->currentTime.value(), 15);
  EXPECT_NE(app->find(ui::byText("0:15")), nullptr);

  tap(*app, "speedMenu");
  app->advance(0.5);
  tap(*app, "speed:1.5x");
  app->advance(0.5);
  EXPECT_EQ(player_->speed.value(), TextToSpeechPlayer::Speed::x1_5);
  EXPECT_NE(app->find(ui::byText("1.5x")), nullptr);

  tap(*app, "ttsClose");
  EXPECT_FALSE(player_->isOpen.value());
}

TEST_F(TextToSpeechBarTest, AFailureShowsTheWarningKeepsCloseAndClosesByItself) {
  player_ = std::make_shared<ScriptedTextToSpeechPlayer>(loop_, 90.0, 1.0);
  player_->play();
  // At normal speed ticks add 0.1 from 300 ms on. Ten of them sum to just under 1.0 in floating
  // point, so the eleventh, at 1300 ms, fails; 1500 ms leaves room for that.
  loop_.advance(1500ms);
  ASSERT_TRUE(player_->hasError.value());
  auto app = show();
  EXPECT_TRUE(has(*app, "ttsError"));  // before the loading look's end too
  app->advance(0.3);
  EXPECT_TRUE(has(*app, "ttsError"));
  tap(*app, "ttsSeekForward");
  // The failing tick sends failAt itself, not the computed sum, so the value is exact; a working
  // seek would have given 16.
  EXPECT_EQ(player_->currentTime.value(), 1.0);
  // The closing timer started at the failure, before the 1500 ms mark, so 2 s more carry the loop
  // past its end.
  loop_.advance(2s);
  EXPECT_FALSE(player_->isOpen.value());
}

TEST_F(TextToSpeechBarTest, PlaybackEndsAndClosesAtTheEnd) {
  player_ = std::make_shared<ScriptedTextToSpeechPlayer>(loop_, 2.0);
  player_->speed.send(TextToSpeechPlayer::Speed::x2);
  player_->play();
  // At double speed a tick adds 0.2. By 1100 ms nine ticks have reached about 1.8 of 2.0 s; the
  // end comes one or two ticks later, well inside the next 400 ms.
  loop_.advance(1100ms);
  EXPECT_TRUE(player_->isOpen.value());
  loop_.advance(400ms);
  EXPECT_FALSE(player_->isOpen.value());
  EXPECT_EQ(player_->currentTime.value(), 2.0);
}

TEST_F(TextToSpeechBarTest, SeekSymbolsSpinOnceATapFromSystem18AndPlayPauseReplacesItsSymbol) {
  player_->play();
  loop_.advance(300ms);
  // Both passes use one player, so the position carries over. Each pass moves it 15 s on and
  // briefly 30, which stays below the 90 s length, so no seek is clamped.
  for (const int major : {18, 17}) {
    // A new log for each pass starts the counts at zero.
    auto log = std::make_shared<ui::SymbolEffectLog>();
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{});
    app->setRoot(VStack({Spacer(), TextToSpeechBar(player_, manager_)})
                     .environment(ui::SystemVersion::key(), ui::SystemVersion{major})
                     .environmentObject(log));
    // Past the opening loading look, during which seek taps are ignored.
    app->advance(0.4);
    const double before = player_->currentTime.value();
    tap(*app, "ttsSeekForward");
    tap(*app, "ttsSeekForward");
    tap(*app, "ttsSeekBack");
    EXPECT_NEAR(player_->currentTime.value(), before + 15, 0.5) << "the seeks happen on every system";
    EXPECT_EQ(log->count(ui::SymbolEffectKind::rotate, "ttsSeekForward"), major >= 18 ? 2 : 0) << major;
    EXPECT_EQ(log->count(ui::SymbolEffectKind::rotate, "ttsSeekBack"), major >= 18 ? 1 : 0) << major;
    tap(*app, "ttsPause");
    app->advance(0.1);
    // Asserted rather than expected, because back() on an empty list of records would be
    // undefined.
    ASSERT_EQ(log->count(ui::SymbolEffectKind::replaceDownUp, "ttsPlayPause"), 1) << major;
    EXPECT_EQ(log->records().back().effect.speed, 3);
    // Resumes playback so that the next pass finds the pause button again.
    tap(*app, "ttsPlay");
    app->advance(0.3);
  }
}

TEST_F(TextToSpeechBarTest, Renders) {
  // play() has not been called yet, so the player is still in the loading state it opens with.
  render("loading");
  player_->play();
  loop_.advance(300ms);
  player_->seek(754.2);
  render("playing");
  player_->pause();
  render("paused");
  player_ = std::make_shared<ScriptedTextToSpeechPlayer>(loop_, 90.0, 0.5);
  player_->play();
  // The failure comes at 700 ms, on the fifth tick, and the player closes itself 2 s after it.
  // Stopping at 1 s catches it failed but still open.
  loop_.advance(1s);
  render("failed");
}

}  // namespace
}  // namespace zorb::input
