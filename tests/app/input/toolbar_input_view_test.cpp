// Renders the input bar's states to PNG files in the build folder's
// "renders" directory (light and dark, phone and tablet, and the largest
// text size), and checks the geometry the pictures rely on: chip sizes,
// touch areas and what the trailing slot holds.
#include "app/input/toolbar_input_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/input/scripted_dictation_recognizer.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using models::MessageAttachment;

struct Screen {
  const char* name;
  ui::Size size;
  ui::TraitCollection traits;
};

std::vector<Screen> screens() {
  auto dark = [](ui::TraitCollection t) {
    t.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    return t;
  };
  return {{"phone_light", {390, 844}, ui::TraitCollection::phone()},
          {"phone_dark", {390, 844}, dark(ui::TraitCollection::phone())},
          {"tablet_light", {1024, 1366}, ui::TraitCollection::pad()},
          {"tablet_dark", {1024, 1366}, dark(ui::TraitCollection::pad())}};
}

class ToolbarInputViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    auto fonts = ui::FreeTypeTextMeasurer::create();
    if (fonts) {
      fonts_ = std::move(fonts).value();
      options_.fonts = fonts_.get();
    }
    sending_ = InputBarSending::create({.loop = loop_,
                                        .clock = runtime::RealClock::shared(),
                                        .chatViewModel = vm_,
                                        .compositionManager = composer_,
                                        .userManager = userManager_,
                                        .session = model_});
    recognizer_ = std::make_shared<ScriptedDictationRecognizer>(
        loop_, std::vector<std::string>{"what", "is", "the", "weather"}, std::chrono::milliseconds(1));
    auto permissions = std::make_shared<SpeechPermissionModel>();
    permissions->micPermissionStatus.send(SpeechPermissionStatus::granted);
    permissions->speechPermissionStatus.send(SpeechPermissionStatus::granted);
    mic_ = SpeechButtonModel::create(
        {.loop = loop_, .recognizer = recognizer_, .permissions = permissions, .compositionManager = composer_});
    sending_->followTranscribing(mic_->transcribing());
  }
  void TearDown() override {
    sending_.reset();
    mic_.reset();
    ChatViewModelFixture::TearDown();
  }

  ToolbarInputViewConfig config(CredentialsKind credentials = CredentialsKind::authed) {
    return {.composer = composer_,
            .sending = sending_,
            .mic = mic_,
            .credentials = credentials,
            .gate = [](const std::string& g) { return g == "speech_recognition_enabled"; },
            .enableDictation = true,
            .voiceModeEntryEnabled = true};
  }

  // The bar at the bottom of a screen, rendered to "<scene>_<screen>.png";
  // returns the app of the first screen for assertions.
  std::unique_ptr<ui::TestApp> render(const std::string& scene, const ToolbarInputViewConfig& c,
                                      ui::ContentSizeCategory size = ui::ContentSizeCategory::large) {
    const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
    std::filesystem::create_directories(dir);
    std::unique_ptr<ui::TestApp> first;
    for (const auto& s : screens()) {
      auto traits = s.traits;
      traits.preferredContentSizeCategory = size;
      auto app = std::make_unique<ui::TestApp>(
          ui::TestAppOptions{.screen = s.size, .traits = traits, .measurer = options_.fonts});
      app->setRoot(VStack({Spacer(), ToolbarInputView(c).padding(ui::Edge::horizontal, 12)})
                       .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
      app->advance(1);
      EXPECT_TRUE(ui::ViewRenderer::writePng(app->window(), dir / ("composer_" + scene + "_" + s.name + ".png"),
                                             options_))
          << scene;
      if (!first) first = std::move(app);
    }
    return first;
  }
  // The accessibility ids of the trailing slot's items, in order.
  static std::vector<std::string> trailingIDs(ui::TestApp& app) {
    std::vector<std::string> ids;
    const ui::View* slot = app.find(ui::byId("trailingSlot"));
    if (!slot) return ids;
    for (const char* id : {"micButton", "voicePlaceholder", "emptyButton", "sendButton:send", "sendButton:stop",
                           "sendButton:loadingCredentials", "sendButton:empty"}) {
      if (app.find(ui::byId(id), slot)) ids.push_back(id);
    }
    return ids;
  }
  void type(const std::string& text) { composer_->resizableTextFieldModel().currentText.send(text); }

  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
  std::shared_ptr<InputBarSending> sending_;
  std::shared_ptr<ScriptedDictationRecognizer> recognizer_;
  std::shared_ptr<SpeechButtonModel> mic_;
};

TEST_F(ToolbarInputViewTest, EmptyBarsForAnAccountAndForAnAnonymousUser) {
  auto app = render("empty", config());
  EXPECT_EQ(trailingIDs(*app), (std::vector<std::string>{"micButton", "voicePlaceholder"}));
  EXPECT_NE(app->find(ui::byId("modelButton")), nullptr);
  EXPECT_NE(app->find(ui::byText("Ask Anything")), nullptr);

  auto anon = render("anonymous", config(CredentialsKind::authless));
  EXPECT_EQ(anon->find(ui::byId("modelButton")), nullptr);
  EXPECT_EQ(anon->find(ui::byId("addButton")), nullptr);
  EXPECT_EQ(trailingIDs(*anon), std::vector<std::string>{"sendButton:empty"});
}

TEST_F(ToolbarInputViewTest, TypedTextShowsTheSendButtonWithItsLargerTouchArea) {
  type("What should I cook tonight?");
  auto app = render("typed", config());
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"sendButton:send"});
  const ui::View* send = app->find(ui::byId("sendButton:send"));
  const ui::View* slot = app->find(ui::byId("trailingSlot"));
  ASSERT_TRUE(send && slot);
  // The slot keeps the 36-point square; the button's touch area reaches
  // 10 points past it on every side.
  const auto slotFrame = app->frameInWindow(*slot);
  const auto touch = app->frameInWindow(*send);
  EXPECT_NEAR(slotFrame.width(), 36 * 0.88, 2);
  EXPECT_GT(touch.width(), slotFrame.width() + 15);
}

TEST_F(ToolbarInputViewTest, TheStopSquareWhileAReplyStreams) {
  type("Please write a long answer about the habits of the red fox in winter and in summer and at night");
  sending_->buttonPressed();
  runUntil([&] { return sending_->isGenerating(); });
  auto app = render("stop", config());
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"sendButton:stop"});
  sending_->buttonPressed();
  runUntil([&] { return noTaskFor(selected().localID); });
}

TEST_F(ToolbarInputViewTest, BannerAndChipsWithAFailedUpload) {
  MessageAttachment photo;
  photo.localID = "photo-1";
  photo.filename = "beach.jpg";
  MessageAttachment broken;
  broken.localID = "notes";
  broken.filename = "notes.pdf";
  broken.hasError = true;
  MessageAttachment wide;
  wide.localID = "camera";
  wide.source = models::MessageAttachmentSource::templateTile(models::MessageAttachmentSource::TemplateKind::camera);
  wide.isExpandedHorizontally = true;
  composer_->changeComposition([&](models::Composition& c) {
    c.attachments = {photo, broken, wide};
    c.properties.isEditing = true;
  });
  type("Summarise these");
  auto app = render("chips", config());
  EXPECT_NE(app->find(ui::byText("Edit Prompt")), nullptr);
  const ui::View* chip = app->find(ui::byId("chip:photo-1"));
  const ui::View* wideChip = app->find(ui::byId("chip:camera"));
  ASSERT_TRUE(chip && wideChip);
  EXPECT_NEAR(app->frameInWindow(*chip).width(), 110, 0.5);
  EXPECT_NEAR(app->frameInWindow(*wideChip).width(), 220, 0.5);
  EXPECT_NE(app->find(ui::byId("errorBadge:notes")), nullptr);
  EXPECT_EQ(app->find(ui::byId("errorBadge:photo-1")), nullptr);
  // The failed upload disables sending: the button is faded.
  EXPECT_FALSE(sending_->canSend());
  EXPECT_EQ(InputBarLayout::make(inputBarState(config()), {}).sendButtonOpacity, 0.3);
}

TEST_F(ToolbarInputViewTest, DictationAndTheCompanionBar) {
  mic_->pressChanged(true);
  runUntil([&] { return recognizer_->transcript.value() == "what is the weather"; });
  auto app = render("dictation", config());
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"micButton"});
  EXPECT_NE(app->find(ui::byText("Listening")), nullptr);
  mic_->released();
  recognizer_->finishDictation();

  store_->list().selectCompanion(std::string("luna"));
  auto c = config();
  c.variant = InputBarVariant::companion;
  c.companionName = "Luna";
  composer_->resetComposition();
  auto companion = render("companion", c);
  EXPECT_EQ(companion->find(ui::byId("modelButton")), nullptr);  // collapsed in a companion chat
  EXPECT_NE(companion->find(ui::byText("Chat with Luna")), nullptr);
  const ui::View* add = companion->find(ui::byId("addButton"));
  ASSERT_NE(add, nullptr);
  EXPECT_NEAR(companion->frameInWindow(*add).width(), 40 * 0.82, 8);  // 40 points at the small text size
}

TEST_F(ToolbarInputViewTest, TheLargestTextSizeKeepsTheRowControlsSmallOnPhones) {
  type("Big text");
  auto app = render("largest_text", config(), ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge);
  const ui::View* send = app->find(ui::byId("sendButton:send"));
  ASSERT_NE(send, nullptr);
  const ui::View* slot = app->find(ui::byId("trailingSlot"));
  ASSERT_NE(slot, nullptr);
  EXPECT_NEAR(app->frameInWindow(*slot).width(), 36 * 0.88, 2);  // limited to the small size
}

}  // namespace
}  // namespace zorb::input
