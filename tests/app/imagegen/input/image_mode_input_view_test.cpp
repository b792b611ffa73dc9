// The input bar, the camera popover and the intro sheet drawn in a test
// window: frames of the row, the counter over the send button, the card
// above the camera button, the right-aligned transcript; touches on the
// speak button, the field and the popover; PNGs of the states under the
// build folder, light and dark, phone and tablet.
#include "app/imagegen/input/image_mode_input_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "app/imagegen/input/camera_popover.h"
#include "app/imagegen/input/image_input_gallery.h"
#include "app/imagegen/input/image_tab_intro_sheet_factory.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/imagegen/input/image_input_fixture.h"

namespace zorb::imagegen {
namespace {

using namespace ui::nodes;
using testing::ImageInputWorld;
using ui::byId;
using ui::byText;
namespace fs = std::filesystem;

// The spacer takes the free height, so the content ends 34 points above the lower edge: at 810 on
// a screen 844 high.
ui::Node atBottom(ui::Node content) { return VStack({Spacer(), content}).padding(ui::Edge::bottom, 34); }

// The bar, its model and the fake world behind them. The model is connected and started in SetUp,
// but no window exists until a test calls show(), which leaves room to change the connection or
// the press setting before the first draw.
class ImageModeInputViewTest : public ::testing::Test {
 protected:
  // The connection is sent before start(), so the model begins its work connected.
  void SetUp() override {
    world_.loadDefaults();
    world_.engine->isConnected.send(ImageGenerationConnectionState::connected);
    model_->start();
  }
  // Draws the bar in a fresh window that shares the world's loop, so advancing the app also moves
  // the model's timers. A second call replaces the window while model and toolbar keep their
  // state; the reference returned earlier is then dangling. pressEndsAtMinimumDuration_ is read
  // here, so a test has to set it before the call.
  ui::TestApp& show(ui::Size screen = {390, 844}) {
    app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = screen, .loop = &world_.loop});
    // Logged events land in the world's list, which is where eventsNamed() counts them.
    app_->setRoot(atBottom(ImageModeInputView(
        model_, {.toolbar = toolbar_,
                 .settings = &world_.settings(),
                 .event = [this](const std::string& n, const foundation::Json& p) { world_.events.push_back({n, p}); },
                 .pressEndsAtMinimumDuration = pressEndsAtMinimumDuration_})));
    app_->advance(1);
    return *app_;
  }
  // A missing view records a failure with its id and gives an empty rect instead of a null
  // dereference. The test goes on, so the frame checks after it may fail as well; the first
  // message names the cause.
  ui::Rect frame(const std::string& id) {
    ui::View* v = app_->find(byId(id));
    EXPECT_NE(v, nullptr) << id;
    return v ? app_->frameInWindow(*v) : ui::Rect{};
  }

  // Declared first because model_ is built from world_.services(). Members go in reverse order, so
  // the window is destroyed before the toolbar, the model and the loop and settings it points to.
  ImageInputWorld world_;
  std::shared_ptr<ImageModeInputModel> model_ = std::make_shared<ImageModeInputModel>(world_.services());
  std::shared_ptr<input::ToolbarViewModel> toolbar_ = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  std::unique_ptr<ui::TestApp> app_;
  bool pressEndsAtMinimumDuration_ = false;
};

TEST_F(ImageModeInputViewTest, RowSitsInsideItsInsetsOnPhoneAndTablet) {
  // The insets are fixed and don't grow with the screen: the speak button ends at 382 on the phone
  // and at 1016 on the tablet.
  for (ui::Size screen : {ui::Size{390, 844}, ui::Size{1024, 1366}}) {
    auto& app = show(screen);
    const ui::Rect camera = frame("imageInput.camera");
    const ui::Rect speak = frame("imageInput.speak");
    EXPECT_NEAR(camera.minX(), 8, 0.5) << screen.width;
    EXPECT_NEAR(speak.maxX(), screen.width - 8, 0.5) << screen.width;
    EXPECT_NEAR(camera.height(), 48, 0.5);
    EXPECT_TRUE(app.isVisible(*app.find(byText("Type to lumora"))));
    // The bar enters its row in the toolbar's set of hit-testable areas under this key; the
    // transcript uses a key of its own.
    EXPECT_TRUE(toolbar_->toolbarAllowHitTest.contains("ImageToolbarInputView-Input"));
  }
}

TEST_F(ImageModeInputViewTest, CounterIsCentredOnTheSendButton) {
  auto& app = show();
  // The send button and the counter belong to the focused bar, so focus comes before the text.
  model_->setFocus(true);
  model_->setText(std::string(300, 'a'));
  app.advance(1);
  const ui::Rect send = frame("imageInput.send");
  const ui::Rect counter = frame("imageInput.counter");
  EXPECT_NEAR(counter.midX(), send.midX(), 0.5);
  EXPECT_NEAR(counter.maxY(), send.minY(), 0.5);
  // For 300 characters the counter reads 50, so it doesn't show the typed length itself.
  EXPECT_NE(app.find(byText("50")), nullptr);
  // The camera button leaves the tree while the field is being edited; it isn't merely made
  // transparent.
  EXPECT_EQ(app.find(byId("imageInput.camera")), nullptr);
}

TEST_F(ImageModeInputViewTest, TranscriptColumnIsRightAlignedAboveTheRow) {
  auto& app = show();
  // The id "r1" ties the steps together: the confirmation below carries it, and undo has to hand
  // the same id to the engine.
  model_->speech().receivedUtterance("a fox in the snow", "r1");
  app.advance(1);
  const ui::Rect words = frame("imageInput.words");
  const ui::Rect row = frame("imageInput.row");
  // The words end at 382, the same trailing inset as the speak button, and the next check keeps
  // them from overlapping the row.
  EXPECT_NEAR(words.maxX(), 390 - 8, 0.5);
  EXPECT_LE(words.maxY(), row.minY());
  EXPECT_TRUE(toolbar_->toolbarAllowHitTest.contains("ImageToolbarInputView-Utterance"));
  // Accepted: the prompt bubble shows and the undo button next to it.
  model_->speech().acceptedConfirmation("A fox", "r1");
  app.advance(1);
  ASSERT_NE(app.find(byId("imageInput.undo")), nullptr);
  // The prompt bubble's trailing inset of 16 is taken back by the
  // column's shift to the right.
  EXPECT_GT(frame("imageInput.undo").minX(), frame("imageInput.derivedPrompt").maxX() - 16 - 1);
  std::vector<std::string> deleted;
  // The returned handle keeps the subscription alive, so it is held in a local although nothing
  // reads it. The vector is declared earlier and therefore outlives the callback that writes to
  // it.
  auto s = world_.engine->deleteRequestIDSection.sink([&](const std::string& id) { deleted.push_back(id); });
  app.tap(*app.find(byId("imageInput.undo")));
  app.advance(1);
  // Comparing the whole vector proves one deletion and no more; the button then goes away with its
  // prompt.
  EXPECT_EQ(deleted, std::vector<std::string>{"r1"});
  EXPECT_EQ(app.find(byId("imageInput.undo")), nullptr);
}

TEST_F(ImageModeInputViewTest, SpeakButtonTapLocksAndAHoldListensUntilRelease) {
  auto& app = show();
  EXPECT_TRUE(app.tap(*app.find(byId("imageInput.speak"))));
  app.advance(1);
  // A tap is released before temporary listening would begin, so it locks listening on and the
  // finger needn't stay down.
  EXPECT_EQ(model_->speech().transcriptionStatus, ImageModeTranscriptionStatus::transcriptionStartedLock);
  EXPECT_TRUE(world_.engine->isMicOn.value());
  EXPECT_NE(app.find(byId("imageInput.speak.stop")), nullptr);
  // While locked, the same button stops: a second tap returns to dormant and turns the microphone
  // off.
  app.tap(*app.find(byId("imageInput.speak")));
  app.advance(1);
  EXPECT_EQ(model_->speech().transcriptionStatus, ImageModeTranscriptionStatus::dormant);
  EXPECT_FALSE(world_.engine->isMicOn.value());
  // 0.8 s is longer than the 0.3 s after which a hold starts to listen, so this release ends
  // listening instead of locking it.
  app.longPress(*app.find(byId("imageInput.speak")), 0.8);
  app.advance(1);
  EXPECT_EQ(model_->speech().transcriptionStatus, ImageModeTranscriptionStatus::dormant);
  // The first tap and the hold each log a start. The second tap only stopped, so the total is 2,
  // not 3.
  EXPECT_EQ(world_.eventsNamed("image_feed_start_transcribe"), 2u);
}

TEST_F(ImageModeInputViewTest, APressEndingAtTheMinimumDurationStopsAHoldWhileTheFingerStaysDown) {
  // Has to precede show(), which copies the value into the bar's properties.
  pressEndsAtMinimumDuration_ = true;
  auto& app = show();
  // Held for 2 s: listening from 0.3 s, ended by the report at 1.5 s.
  app.longPress(*app.find(byId("imageInput.speak")), 2.0);
  app.advance(1);
  EXPECT_EQ(model_->speech().transcriptionStatus, ImageModeTranscriptionStatus::dormant);
  // One start and one stop: the real release at 2.0 s, after the hold has already ended at 1.5 s,
  // must not count as another press or stop.
  EXPECT_EQ(world_.eventsNamed("image_feed_start_transcribe"), 1u);
  EXPECT_EQ(world_.eventsNamed("image_feed_stop_transcribe"), 1u);
  // A tap still locks.
  app.tap(*app.find(byId("imageInput.speak")));
  app.advance(1);
  EXPECT_EQ(model_->speech().transcriptionStatus, ImageModeTranscriptionStatus::transcriptionStartedLock);
}

TEST_F(ImageModeInputViewTest, TappingTheFieldFocusesItAndReconnects) {
  // Replaces the connected state from SetUp before the window exists, so the bar is first drawn
  // with its reconnect text.
  world_.engine->isConnected.send(ImageGenerationConnectionState::disconnected);
  auto& app = show();
  ASSERT_NE(app.find(byText("Tap to reconnect")), nullptr);
  app.tap(*app.find(byId("imageInput.placeholder")));
  app.advance(1);
  EXPECT_TRUE(model_->hasFocus());
  // One tap does two things, focus and a single reconnect request. Focus also takes the speak
  // button away, as the next check shows.
  EXPECT_EQ(world_.reconnects, 1);
  EXPECT_EQ(app.find(byId("imageInput.speak")), nullptr);
  // The placeholder follows the connection while the field already has focus, so it doesn't need
  // another tap to change.
  world_.engine->isConnected.send(ImageGenerationConnectionState::connecting);
  app.advance(1);
  EXPECT_NE(app.find(byText("Connecting...")), nullptr);
}

TEST_F(ImageModeInputViewTest, HiddenRowKeepsOnlyTheToasts) {
  auto& app = show();
  // The row is hidden before the toast is sent, which shows that a toast can still appear when the
  // row is no longer in the tree.
  world_.engine->showInputView.send(false);
  app.advance(1);
  world_.engine->showErrorMessage.send(LumoraToastMessage{.message = "Image limit reached."});
  app.advance(1);
  EXPECT_EQ(app.find(byId("imageInput.row")), nullptr);
  ASSERT_NE(app.find(byId("imageInput.hidden")), nullptr);
  EXPECT_NE(app.find(byText("Image limit reached.")), nullptr);
}

TEST_F(ImageModeInputViewTest, ToastHidesAfterItsTimeAndTheLibraryButtonFollowsSavedItems) {
  auto& app = show();
  world_.engine->showErrorMessage.send(LumoraToastMessage{.message = "Image limit reached."});
  app.advance(1);
  EXPECT_NE(app.find(byText("Image limit reached.")), nullptr);
  // The toast is seen after 1 s and must be gone after 7 s in total.
  app.advance(6);
  EXPECT_EQ(app.find(byText("Image limit reached.")), nullptr);

  // Four items, one more than the stack has room for, so that thumbnail index 3 would show up if
  // the limit of three were lost.
  std::vector<LumoraPost> saved;
  for (int i = 0; i < 4; ++i) {
    LumoraImage item;
    item.stableID = "saved-" + std::to_string(i);
    item.gridIndex = i;
    item.imageURL = "https://assets.example/" + std::to_string(i) + ".png";
    saved.push_back({.image = item});
  }
  world_.engine->savedPostsUpdated.send(saved);
  app.advance(1);
  // Saved items turn the button from its plain icon into a stack; the two are never expected
  // together.
  ASSERT_NE(app.find(byId("library-stack")), nullptr);
  EXPECT_EQ(app.find(byId("library-icon")), nullptr);
  // The last three saved items, and no fourth.
  EXPECT_NE(app.find(byId("library-thumbnail-2")), nullptr);
  EXPECT_EQ(app.find(byId("library-thumbnail-3")), nullptr);
  EXPECT_EQ(app.find(byId("library-badge")), nullptr);
  // A video in the making puts its badge on the stack; its end, the checkmark.
  saved.back().image.videoProgress = 40;
  // The edit above touches the local list; the bar learns of it through this send.
  world_.engine->savedPostsUpdated.send(saved);
  app.advance(1);
  EXPECT_NE(app.find(byId("library-badge")), nullptr);
  // The item goes from 40 to 100 in two sends, so the bar has seen it unfinished before it sees it
  // complete.
  saved.back().image.videoProgress = 100;
  world_.engine->savedPostsUpdated.send(saved);
  // A short step, because the checkmark is temporary: it is there at 0.5 s and gone by 3.5 s.
  app.advance(0.5);
  EXPECT_NE(app.find(byId("library-checkmark")), nullptr);
  app.advance(3);
  EXPECT_EQ(app.find(byId("library-checkmark")), nullptr);

  // Even with a finished video on the stack, a tap on the button asks once for the gallery.
  int galleries = 0;
  auto sub = world_.engine->showGallery.sink([&](std::monostate) { ++galleries; });
  app.tap(*app.find(byId("library-button")));
  app.advance(1);
  EXPECT_EQ(galleries, 1);
}

// The button's bump and checkmark are animations of the bar: they end on
// the window's clock with the views' other animations, also while the main
// loop's clock stands still.
TEST_F(ImageModeInputViewTest, TheLibraryCheckmarkEndsOnTheWindowsClock) {
  ui::TestApp app;  // a clock of its own; the main loop is not moved
  app.setRoot(atBottom(ImageModeInputView(model_, {.toolbar = toolbar_, .settings = &world_.settings()})));
  app.advance(1);
  // Both sends carry the same stableID, so the second one is an update of this item and not a new
  // one.
  LumoraImage item;
  item.stableID = "saved-0";
  item.gridIndex = 0;
  item.imageURL = "https://assets.example/0.png";
  item.videoProgress = 40;
  world_.engine->savedPostsUpdated.send({LumoraPost{.image = item}});
  app.advance(1);
  ASSERT_NE(app.find(byId("library-badge")), nullptr);
  item.videoProgress = 100;
  world_.engine->savedPostsUpdated.send({LumoraPost{.image = item}});
  app.advance(0.5);
  ASSERT_NE(app.find(byId("library-checkmark")), nullptr);
  // Three seconds after completion in window time the checkmark is gone, with the world's loop
  // never advanced. A timer on that loop would leave it standing.
  app.advance(2.5);
  EXPECT_EQ(app.find(byId("library-checkmark")), nullptr);
}

// The card needs two signals, the presenting flag and the button's frame, and this test sends them
// apart to check each. Afterwards it closes the card in three ways: by the camera entry, by the
// image entry and by a tap outside.
TEST(CameraPopoverTest, CardOpensAboveTheButtonAndFollowsIt) {
  ImageInputWorld world;
  std::vector<std::string> events;
  ui::TestApp app({.loop = &world.loop});
  app.setRoot(CameraPopoverSupplementaryView(world.engine, [&](const std::string& n, const foundation::Json&) {
    events.push_back(n);
  }));
  world.engine->isPresentingCameraPopover.send(true);
  app.advance(1);
  // Nothing before a frame arrives.
  EXPECT_EQ(app.find(byId("cameraPopover.card")), nullptr);
  world.engine->cameraPopoverButtonFrame.send({8, 760, 48, 48});
  app.advance(1);
  ui::Rect card = app.frameInWindow(*app.find(byId("cameraPopover.card")));
  EXPECT_NEAR(card.minX(), 8, 0.5);
  // The frame is x, y, width, height. The card's lower edge stands 8 above the button's top, 760 -
  // 8 = 752, and the left edges line up.
  EXPECT_NEAR(card.maxY(), 760 - 8, 0.5);
  // A new frame moves the open card without reopening it: left edge 100, lower edge 600 - 8 = 592.
  world.engine->cameraPopoverButtonFrame.send({100, 600, 48, 48});
  app.advance(1);
  card = app.frameInWindow(*app.find(byId("cameraPopover.card")));
  EXPECT_NEAR(card.minX(), 100, 0.5);
  EXPECT_NEAR(card.maxY(), 592, 0.5);

  int cameras = 0, galleries = 0;
  auto a = world.engine->showCamera.sink([&](std::monostate) { ++cameras; });
  auto b = world.engine->showUploadImageGallery.sink([&](std::monostate) { ++galleries; });
  app.tap(*app.find(byId("cameraPopover.zorb-camera")));
  app.advance(1);
  EXPECT_FALSE(world.engine->isPresentingCameraPopover.value());
  EXPECT_EQ(cameras, 1);
  // The list holds this one name, so opening the card and moving it logged nothing.
  EXPECT_EQ(events, std::vector<std::string>{"image_feed_camera_roll_pressed_camera_button"});
  // Choosing an entry closed the popover, so it has to be presented again before the next entry
  // can be tapped.
  world.engine->isPresentingCameraPopover.send(true);
  app.advance(1);
  app.tap(*app.find(byId("cameraPopover.zorb-image")));
  app.advance(1);
  EXPECT_EQ(galleries, 1);
  EXPECT_FALSE(world.engine->isPresentingCameraPopover.value());
  // A tap outside the card closes it.
  world.engine->isPresentingCameraPopover.send(true);
  app.advance(1);
  app.tap(ui::Point{300, 100});
  app.advance(1);
  EXPECT_FALSE(world.engine->isPresentingCameraPopover.value());
}

TEST(CameraPopoverTest, ControllerBlursAndHidesAfterTheDelayedCheck) {
  ImageInputWorld world;
  ui::TestApp app({.loop = &world.loop});
  auto host = std::make_shared<ui::ViewController>();
  app.setRoot(host);
  // Passed to attachCameraPopover for its subscriptions; it lives to the end of the test, as the
  // later sends depend on them.
  runtime::CancellableSet subs;
  auto popover = attachCameraPopover(*host, world.engine, world.loop, {}, subs);
  app.advance(0.1);
  EXPECT_TRUE(popover->view()->isHidden());
  // The popover asks for the dark style itself, whatever style the window has.
  EXPECT_EQ(popover->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark);

  world.engine->isPresentingCameraPopover.send(true);
  app.advance(1);
  EXPECT_FALSE(popover->view()->isHidden());
  EXPECT_EQ(popover->blurEffectView().alpha(), 1);
  EXPECT_NEAR(popover->blurEffectView().fraction(), 0.08, 0.01);

  // Closed and opened again inside the half second: stays visible.
  world.engine->isPresentingCameraPopover.send(false);
  app.advance(0.3);
  // The close at 0 s has its hiding check due at 0.5 s. Reopening at 0.3 s means that by 0.6 s the
  // check has passed and must not have hidden the view that is open again.
  world.engine->isPresentingCameraPopover.send(true);
  app.advance(0.3);
  EXPECT_FALSE(popover->view()->isHidden());
  world.engine->isPresentingCameraPopover.send(false);
  // Now nothing reopens it: 0.4 s after closing the view is still visible, at 0.6 s it is hidden
  // and the blur is back to zero.
  app.advance(0.4);
  EXPECT_FALSE(popover->view()->isHidden());
  app.advance(0.2);
  EXPECT_TRUE(popover->view()->isHidden());
  EXPECT_NEAR(popover->blurEffectView().fraction(), 0, 0.01);
  EXPECT_EQ(popover->blurEffectView().alpha(), 0);

  // No time passes between opening and the escape, so the flag has to drop within the call itself
  // and not after a delay.
  world.engine->isPresentingCameraPopover.send(true);
  EXPECT_TRUE(popover->accessibilityPerformEscape());
  EXPECT_FALSE(world.engine->isPresentingCameraPopover.value());
  EXPECT_EQ(popover->screenChangedAnnouncements(), 1);
}

// The sheet comes from the factory with two callbacks, and the counters show that each button runs
// its own callback and not the other's.
TEST(ImageTabIntroSheetTest, TheChatScreensFactoryMakesTheSheetWhoseButtonsRunTheirActionsOnce) {
  int dismissed = 0, tried = 0;
  ui::TestApp app;
  conversation::screen::ImageTabIntroContent content;
  content.dismiss = [&] { ++dismissed; };
  content.action = [&] { ++tried; };
  app.setRoot(imageTabIntroSheetFactory()(content));
  app.advance(1);
  EXPECT_NE(app.find(byText("EARLY ACCESS BETA")), nullptr);
  EXPECT_NE(app.find(byText("Lumora Anything")), nullptr);
  const ui::Rect title = app.frameInWindow(*app.find(byId("imageTabIntro.title")));
  const ui::Rect cta = app.frameInWindow(*app.find(byId("imageTabIntro.continue")));
  EXPECT_LT(title.maxY(), cta.minY());
  // The button spans 36 to 354, which relies on the default test window being 390 wide.
  EXPECT_NEAR(cta.minX(), 36, 0.5);
  EXPECT_NEAR(cta.maxX(), 390 - 36, 0.5);
  app.tap(*app.find(byId("imageTabIntro.continue")));
  app.advance(1);
  EXPECT_EQ(tried, 1);
  // Continue doesn't dismiss the sheet by itself. The sheet is still up, which is why its close
  // button can be tapped next; closing after continue is left to the action.
  EXPECT_EQ(dismissed, 0);
  app.tap(*app.find(byId("imageTabIntro.close")));
  app.advance(1);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(tried, 1);
}

// Ten screens in two styles and two sizes give 40 images. Besides writing them, the loop checks
// frames that must hold in each state, with extra checks for three screens picked by name.
TEST(ImageInputScreensTest, RenderEveryStateLightAndDarkOnPhoneAndTablet) {
  // Function pointers rather than nodes, so each combination builds its screen anew and carries no
  // state over from the one before.
  const std::pair<const char*, ui::Node (*)()> screens[] = {
      {"new", imageInputNewScreen},           {"placeholders", imageInputPlaceholdersScreen},
      {"counter", imageInputCounterScreen},   {"video", imageInputVideoScreen},
      {"uploaded", imageInputUploadedScreen}, {"listening", imageInputListeningScreen},
      {"transcript", imageInputTranscriptScreen}, {"speak-tip", imageInputSpeakTipScreen},
      {"camera-popover", imageCameraPopoverScreen}, {"intro", imageTabIntroScreen}};
  const fs::path dir = fs::path(ZORB_RENDERS_DIR) / "image-input";
  fs::create_directories(dir);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  // Stops the test here, since the loop dereferences the result. The fonts are made once, outside
  // the loops, and outlive each window that points to them.
  ASSERT_TRUE(fonts);
  for (const auto& [name, screen] : screens) {
    for (bool dark : {false, true}) {
      for (ui::Size size : {ui::Size{390, 844}, ui::Size{1024, 1366}}) {
        // The same fonts measure the layout here and draw the glyphs below, so text fits the
        // frames computed for it.
        ui::TestAppOptions options{.screen = size, .measurer = fonts->get()};
        options.traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
        ui::TestApp app(options);
        app.setRoot(screen());
        app.advance(1);
        // Gives names such as "counter-dark-tablet.png". The limit of 600 lies between the two
        // widths, 390 and 1024.
        const fs::path file = dir / (std::string(name) + (dark ? "-dark" : "-light") +
                                     (size.width > 600 ? "-tablet" : "-phone") + ".png");
        ui::RenderOptions render;
        render.scale = 1;
        render.fonts = fonts->get();
        // A failed write leaves the whole test, so the size check at the end isn't asked about a
        // file that was never written.
        ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, render)) << file;
        // Every bar's buttons and field keep the bar's side insets.
        for (ui::View* row : app.findAll(byId("imageInput.section"))) {
          // A screen without a bar gives an empty list and skips these checks.
          const ui::Rect r = app.frameInWindow(*row);
          EXPECT_NEAR(r.minX(), kImageInputHorizontalPadding, 0.5) << file;
          EXPECT_NEAR(size.width - r.maxX(), kImageInputHorizontalPadding, 0.5) << file;
        }
        // The name is a char pointer; wrapping it in a string compares the text and not the
        // address.
        if (std::string(name) == "counter") {
          // Each counter stands centred over its bar's send button.
          const auto counters = app.findAll(byId("imageInput.counter"));
          const auto sends = app.findAll(byId("imageInput.send"));
          // Equal counts are required before the loop uses one index for both lists. The pairing
          // also relies on both searches returning the bars in the same order.
          ASSERT_EQ(counters.size(), sends.size()) << file;
          for (std::size_t i = 0; i < counters.size(); ++i) {
            const ui::Rect counter = app.frameInWindow(*counters[i]);
            const ui::Rect send = app.frameInWindow(*sends[i]);
            EXPECT_NEAR(counter.midX(), send.midX(), 1) << file;
            EXPECT_LE(counter.maxY(), send.minY() + 0.5) << file;
          }
        }
        if (std::string(name) == "transcript") {
          // The bubbles stand on the trailing side, ending at the bar's
          // inset (a confirmed prompt's column moved 16 points out).
          for (ui::View* column : app.findAll(byId("imageInput.transcript"))) {
            const ui::Rect c = app.frameInWindow(*column);
            EXPECT_LE(c.maxX(), size.width - kImageInputHorizontalPadding + 16 + 0.5) << file;
            // The lower bound catches a column that slid to the leading side: it must end beyond
            // 234 on the phone and 614.4 on the tablet.
            EXPECT_GT(c.maxX(), size.width * 0.6) << file;
          }
        }
        if (std::string(name) == "camera-popover") {
          // The card opens 8 points above the camera button, left-aligned
          // with it, although the button itself has flown into the card.
          const ui::Rect card = app.frameInWindow(*app.find(byId("cameraPopover.card")));
          // The row stands in for the button, whose own frame can't be used here; its top and left
          // edge are where the button rests.
          const ui::Rect row = app.frameInWindow(*app.find(byId("imageInput.row")));
          EXPECT_NEAR(card.maxY(), row.minY() - 8, 0.5) << file;
          EXPECT_NEAR(card.minX(), row.minX(), 0.5) << file;
        }
        // A file of 1000 bytes or less would mean an almost empty picture.
        EXPECT_GT(fs::file_size(file), 1000u) << file;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen
