// Renders the input bar's states to PNG files in the build folder's
// "renders" directory (light and dark, phone and tablet, and the largest
// text size), and checks the geometry the pictures rely on: chip sizes,
// touch areas and what the trailing slot holds.
#include "app/input/toolbar_input_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_view_model_fixture.h"
#include "app/ui/attachment_asset_store.h"
#include "app/input/add_menu.h"
#include "tests/app/input/scripted_dictation_recognizer.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar_footer_view.h"
#include "app/input/review_looks.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using models::MessageAttachment;

using testing::reviewLooks;

// Puts the bar on a real chat view model, with sending and dictation sharing one composer. Tests
// bring that state about first, then draw it in every review look and check ids and frames on the
// first one.
class ToolbarInputViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    // The base has to be set up first: the loop, view model, user manager and session passed on
    // below are its members.
    ChatViewModelFixture::SetUp();
    auto fonts = ui::FreeTypeTextMeasurer::create();
    // Without fonts options_.fonts stays null, and both the measuring and the drawing below get
    // that null.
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
    // Speaks four fixed words a millisecond apart, so a test can wait for the whole transcript
    // "what is the weather".
    recognizer_ = std::make_shared<ScriptedDictationRecognizer>(
        loop_, std::vector<std::string>{"what", "is", "the", "weather"}, std::chrono::milliseconds(1));
    auto permissions = std::make_shared<SpeechPermissionModel>();
    // Both permissions are granted before the model is built, so a press starts dictation at once
    // instead of stopping to ask.
    permissions->micPermissionStatus.send(SpeechPermissionStatus::granted);
    permissions->speechPermissionStatus.send(SpeechPermissionStatus::granted);
    mic_ = SpeechButtonModel::create(
        {.loop = loop_, .recognizer = recognizer_, .permissions = permissions, .compositionManager = composer_});
    // Sending has to know when dictation is still transcribing. This comes last because it needs
    // both objects.
    sending_->followTranscribing(mic_->transcribing());
  }
  void TearDown() override {
    // sending_ follows a publisher of mic_, so it goes first, and both go before the base takes
    // down the loop they were built on.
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
    // Files are named "composer_" + scene + "_" + look, so the scene "empty" gives one
    // "composer_empty_….png" for each look. A scene name used twice would overwrite the earlier
    // pictures.
    const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
    std::filesystem::create_directories(dir);
    std::unique_ptr<ui::TestApp> first;
    for (const auto& s : reviewLooks()) {
      auto traits = s.traits;
      // Replaces the look's own text size, so a scene is drawn at one size in all looks.
      traits.preferredContentSizeCategory = size;
      auto app = std::make_unique<ui::TestApp>(
          ui::TestAppOptions{.screen = s.size, .traits = traits, .measurer = options_.fonts});
      app->setRoot(VStack({Spacer(), ToolbarInputView(c).padding(ui::Edge::horizontal, 12)})
                       .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
      // A whole second lets the layout and the opening animations settle before the picture is
      // taken.
      app->advance(1);
      // EXPECT rather than ASSERT: ASSERT cannot be used in a function that returns a value, and
      // the other looks are still drawn after a failure.
      EXPECT_TRUE(ui::ViewRenderer::writePng(app->window(), dir / ("composer_" + scene + "_" + s.name + ".png"),
                                             options_))
          << scene;
      // Only the first app outlives the loop; the others are destroyed once their picture is
      // written.
      if (!first) first = std::move(app);
    }
    return first;
  }
  // `content` at the bottom of each screen, rendered to "<scene>_<screen>.png";
  // returns the app of the first screen for assertions.
  std::unique_ptr<ui::TestApp> renderNode(const std::string& scene, const std::function<ui::Node()>& content,
                                          ui::ContentSizeCategory size = ui::ContentSizeCategory::large) {
    // Works like render() for any content. `content` is called once per look, so each app gets
    // nodes of its own.
    const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
    std::filesystem::create_directories(dir);
    std::unique_ptr<ui::TestApp> first;
    for (const auto& s : reviewLooks()) {
      auto traits = s.traits;
      traits.preferredContentSizeCategory = size;
      auto app = std::make_unique<ui::TestApp>(
          ui::TestAppOptions{.screen = s.size, .traits = traits, .measurer = options_.fonts});
      // No side padding is added here, unlike in render(); callers pad their own content.
      app->setRoot(VStack({Spacer(), content()})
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
    // A missing slot gives an empty list, which fails a comparison with expected ids instead of
    // crashing.
    if (!slot) return ids;
    // The result follows the order of this list, not positions on screen. A new kind of trailing
    // item has to be added here, or tests will not notice it.
    for (const char* id : {"micButton", "voicePlaceholder", "emptyButton", "sendButton:send", "sendButton:stop",
                           "sendButton:loadingCredentials", "sendButton:empty"}) {
      // The search is limited to the slot, so the same id elsewhere in the bar does not count.
      if (app.find(ui::byId(id), slot)) ids.push_back(id);
    }
    return ids;
  }
  // Stands in for the text field: sends what the field would report after a key press.
  void type(const std::string& text) { composer_->resizableTextFieldModel().currentText.send(text); }

  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  // Holds a bare pointer to fonts_, which therefore has to stay alive while anything is drawn.
  ui::RenderOptions options_;
  std::shared_ptr<InputBarSending> sending_;
  std::shared_ptr<ScriptedDictationRecognizer> recognizer_;
  std::shared_ptr<SpeechButtonModel> mic_;
};

TEST_F(ToolbarInputViewTest, EmptyBarsForAnAccountAndForAnAnonymousUser) {
  auto app = render("empty", config());
  EXPECT_EQ(trailingIDs(*app), (std::vector<std::string>{"micButton", "voicePlaceholder"}));
  EXPECT_NE(app->find(ui::byId("modelButton")), nullptr);
  const ui::View* placeholder = app->find(ui::byText("Ask Anything"));
  ASSERT_NE(placeholder, nullptr);
  // The placeholder is in the tree even when hidden, so finding it is not enough and its
  // visibility is checked separately.
  EXPECT_TRUE(app->isVisible(*placeholder));

  auto anon = render("anonymous", config(CredentialsKind::authless));
  EXPECT_EQ(anon->find(ui::byId("modelButton")), nullptr);
  EXPECT_EQ(anon->find(ui::byId("addButton")), nullptr);
  // An anonymous user's empty bar offers no microphone or voice entry, only the send button in its
  // empty state.
  EXPECT_EQ(trailingIDs(*anon), std::vector<std::string>{"sendButton:empty"});
}

TEST_F(ToolbarInputViewTest, TypedTextShowsTheSendButtonWithItsLargerTouchArea) {
  type("What should I cook tonight?");
  auto app = render("typed", config());
  // Typed text swaps the whole slot: the microphone and voice entry give way to the send button.
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"sendButton:send"});
  const ui::View* placeholder = app->find(ui::byText("Ask Anything"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(app->isVisible(*placeholder));  // the first character hides it
  const ui::View* send = app->find(ui::byId("sendButton:send"));
  const ui::View* slot = app->find(ui::byId("trailingSlot"));
  ASSERT_TRUE(send && slot);
  // The slot keeps the 36-point square; the button's touch area reaches
  // 10 points past it on every side.
  const auto slotFrame = app->frameInWindow(*slot);
  const auto touch = app->frameInWindow(*send);
  // 36 × 0.88 = 31.68 points: the row's controls are drawn at the factor of the small text size.
  EXPECT_NEAR(slotFrame.width(), 36 * 0.88, 2);
  // Ten more points on each side would make it 20 wider; asking for more than 15 leaves room for
  // rounding and scaling.
  EXPECT_GT(touch.width(), slotFrame.width() + 15);
  // The add button's touch area reaches 6 points past its circle.
  const ui::View* add = app->find(ui::byId("addButton"));
  ASSERT_NE(add, nullptr);
  // The scaled circle of 31.68 plus 6 points on both sides is 43.68; half a point is allowed for
  // rounding.
  EXPECT_GE(app->frameInWindow(*add).width(), 36 * 0.88 + 12 - 0.5);
}

TEST_F(ToolbarInputViewTest, TheStopSquareWhileAReplyStreams) {
  type("Please write a long answer about the habits of the red fox in winter and in summer and at night");
  sending_->buttonPressed();
  // Rendering earlier could still catch the bar before the reply has started, with no stop button
  // in the slot.
  runUntil([&] { return sending_->isGenerating(); });
  auto app = render("stop", config());
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"sendButton:stop"});
  // The same button now stops the reply. Waiting for the task to end keeps it from running on into
  // the teardown.
  sending_->buttonPressed();
  runUntil([&] { return noTaskFor(selected().localID); });
}

// The asset list the chips follow, as a test sets it.
class ListedAssets final : public appui::AttachmentAssetStore {
 public:
  // Hands out the subject itself, so whatever a test sends to `list` reaches the chips at once.
  runtime::Publisher<std::vector<models::Asset>> assets() const override { return list; }
  // Does nothing, so adding an attachment starts no upload and errors come only from the list a
  // test sends.
  void addAttachments(const std::vector<models::MessageAttachment>&) override {}
  runtime::CurrentValueSubject<std::vector<models::Asset>> list{std::vector<models::Asset>{}};
};

// The localID is what ties an asset to its chip, so it has to equal that of the attachment.
models::Asset failed(std::string id, Error error) {
  models::Asset a;
  a.localID = std::move(id);
  a.error = std::move(error);
  return a;
}

// A composer over an asset store the test fills.
class ToolbarInputViewWithAssetsTest : public ToolbarInputViewTest {
 protected:
  ToolbarInputViewWithAssetsTest() {
    // The constructor runs before SetUp(), so the sending and dictation models built there already
    // get this composer. Replacing it later would leave them on the old one.
    composer_ = CompositionManager::create({.clock = runtime::RealClock::shared(), .assets = store});
  }
  // Set by its initializer before the constructor's body runs, which is why the body can already
  // pass it on.
  std::shared_ptr<ListedAssets> store = std::make_shared<ListedAssets>();
};

TEST_F(ToolbarInputViewWithAssetsTest, ChipsShowTheBadgeOfEachFailureAndKeepIt) {
  auto named = [](const char* id, const char* name) {
    MessageAttachment a;
    a.localID = id;
    a.mimeType = models::FileMimeType(models::FileMimeType::Kind::pdf);
    a.filename = name;
    return a;
  };
  MessageAttachment wide;
  wide.localID = "camera";
  wide.source = models::MessageAttachmentSource::templateTile(models::MessageAttachmentSource::TemplateKind::camera);
  wide.isExpandedHorizontally = true;
  // Has neither a type nor a file name, which makes its chip show the text about a missing
  // attachment type.
  MessageAttachment untyped;
  untyped.localID = "untyped";
  composer_->changeComposition([&](models::Composition& c) {
    c.attachments = {named("fine", "notes.pdf"), named("moderated", "a.pdf"), named("full", "b.pdf"),
                     named("private", "c.pdf"), named("odd", "d.pdf"), wide, untyped};
    // Index 1 is "moderated": this chip is marked as failed in the composition as well as in the
    // asset list.
    c.attachments[1].hasError = true;
    // Editing an earlier message is what brings up the "Edit Prompt" line checked below.
    c.properties.isEditing = true;
  });
  // Four of the seven attachments get an error. "fine" is left out on purpose of the check that a
  // healthy chip has no badge.
  store->list.send({failed("moderated", Error("backend", "Content has been moderated.")),
                    failed("full", Error("backend", "Exceeded file upload limit.")),
                    failed("private", chat::AssetsManagerError::notAuthenticated().error()),
                    failed("odd", Error("photos", "No such photo"))});
  type("Summarise these");
  auto app = render("chips", config());
  EXPECT_NE(app->find(ui::byText("Edit Prompt")), nullptr);

  // Each failure's badge: its message under its symbol; a healthy chip has none.
  for (const char* message : {"Content has been moderated.", "Exceeded file upload limit.", "Private attachment",
                              "No such photo"}) {
    EXPECT_NE(app->find(ui::byText(message)), nullptr) << message;
  }
  EXPECT_EQ(app->find(ui::byId("errorBadge:fine")), nullptr);
  EXPECT_NE(app->find(ui::byText("Missing attachment type, please file a bug report")), nullptr);

  // Sizes: 110 square, the widened chip twice as wide; the close button's
  // touch area reaches past its drawn circle.
  const ui::View* chip = app->find(ui::byId("chip:fine"));
  const ui::View* wideChip = app->find(ui::byId("chip:camera"));
  const ui::View* close = app->find(ui::byId("chipClose:fine"));
  ASSERT_TRUE(chip && wideChip && close);
  EXPECT_NEAR(app->frameInWindow(*chip).width(), 110, 0.5);
  EXPECT_NEAR(app->frameInWindow(*chip).height(), 110, 0.5);
  // isExpandedHorizontally doubles the width: 2 × 110 = 220.
  EXPECT_NEAR(app->frameInWindow(*wideChip).width(), 220, 0.5);
  // The close button sits in the chip's top-trailing corner; its touch area
  // reaches past its circle.
  const auto closeFrame = app->frameInWindow(*close);
  const auto chipFrame = app->frameInWindow(*chip);
  // The button's centre lies 20 points in from the chip's right edge and, on the next line, 20
  // down from its top.
  EXPECT_NEAR(closeFrame.midX(), chipFrame.maxX() - 20, 0.5);
  EXPECT_NEAR(closeFrame.midY(), chipFrame.minY() + 20, 0.5);
  // The 28-point circle with 6 and 3.5 points more on both sides makes 28 + 12 + 7 = 47, less half
  // a point for rounding.
  EXPECT_GE(closeFrame.width(), 28 + 2 * 6 + 2 * 3.5 - 0.5);

  // A later list without the error keeps the card.
  store->list.send({});
  app->advance(1);
  EXPECT_NE(app->find(ui::byId("errorBadge:moderated")), nullptr);

  // The close button stays usable on a failed chip.
  const ui::View* failedClose = app->find(ui::byId("chipClose:moderated"));
  ASSERT_NE(failedClose, nullptr);
  // tap() reports whether the touch was taken, so this also fails if the error card covers the
  // button.
  ASSERT_TRUE(app->tap(*failedClose));
  app->advance(1);
  EXPECT_EQ(app->find(ui::byId("chip:moderated")), nullptr);
  // Seven were attached and one was closed; the other failed ones stay.
  EXPECT_EQ(composer_->composition().attachments.size(), 6u);
}

TEST_F(ToolbarInputViewTest, AFailedUploadFadesTheSendButton) {
  MessageAttachment broken;
  broken.localID = "notes";
  broken.filename = "notes.pdf";
  // With text typed below, this flag is the only thing that stands in the way of sending.
  broken.hasError = true;
  composer_->changeComposition([&](models::Composition& c) { c.attachments = {broken}; });
  type("Summarise this");
  EXPECT_FALSE(sending_->canSend());
  // Asks the layout directly for its numbers, so the faded look is checked without drawing
  // anything.
  EXPECT_EQ(InputBarLayout::make(inputBarState(config()), {}).sendButtonOpacity, 0.3);
}

TEST_F(ToolbarInputViewTest, DictationAndTheCompanionBar) {
  mic_->pressChanged(true);
  // Waits for all four words, so the pictures always show the same transcript.
  runUntil([&] { return recognizer_->transcript.value() == "what is the weather"; });
  auto app = render("dictation", config());
  // During dictation the microphone keeps the slot although there is text; the send button does
  // not take over.
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"micButton"});
  EXPECT_NE(app->find(ui::byText("Listening")), nullptr);
  // Letting go and then ending the recognizer closes the dictation before the second half uses the
  // same composer.
  mic_->released();
  recognizer_->finishDictation();

  // The chat's own selection changes here, while the bar learns of the companion from the variant
  // and name in its config.
  store_->list().selectCompanion(std::string("luna"));
  auto c = config();
  c.variant = InputBarVariant::companion;
  c.companionName = "Luna";
  // Removes the dictated words, so the companion's bar is drawn empty with its own placeholder.
  composer_->resetComposition();
  auto companion = render("companion", c);
  EXPECT_EQ(companion->find(ui::byId("modelButton")), nullptr);  // collapsed in a companion chat
  EXPECT_NE(companion->find(ui::byText("Chat with Luna")), nullptr);
  const ui::View* add = companion->find(ui::byId("addButton"));
  ASSERT_NE(add, nullptr);
  // 40 × 0.82 = 32.8, with a wide margin of 8 that leaves room for the touch area around the
  // circle.
  EXPECT_NEAR(companion->frameInWindow(*add).width(), 40 * 0.82, 8);  // 40 points at the small text size
}

TEST_F(ToolbarInputViewTest, TheLargestTextSizeKeepsTheRowControlsSmallOnPhones) {
  type("Big text");
  // The largest accessibility size, at which a control that followed the setting would grow far
  // beyond its row.
  auto app = render("largest_text", config(), ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge);
  const ui::View* send = app->find(ui::byId("sendButton:send"));
  ASSERT_NE(send, nullptr);
  const ui::View* slot = app->find(ui::byId("trailingSlot"));
  ASSERT_NE(slot, nullptr);
  // Still 31.68 points, the same as at the normal size in the test of typed text.
  EXPECT_NEAR(app->frameInWindow(*slot).width(), 36 * 0.88, 2);  // limited to the small size
}

TEST_F(ToolbarInputViewTest, TheAddMenuTheFooterAndTheMicrophoneSheet) {
  // The menu is only drawn here and no row is tapped, so the view model can do without its
  // collaborators.
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  auto menu = renderNode("add_menu", [&] {
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
                  {AddMenu::content(false, toolbar, [] {}).padding(ui::Edge::leading, 12),
                   ToolbarInputView(config()).padding(ui::Edge::horizontal, 12)});
  });
  // Above the bar, its rows in order with a divider before the image rows.
  std::vector<double> tops;
  // Listed from top to bottom; each row's upper edge is collected in this order for the checks
  // that follow.
  for (const char* row : {"Camera", "Photos", "Files", "Create image", "Edit image"}) {
    const ui::View* v = menu->find(ui::byId(std::string("menuRow:") + row));
    ASSERT_NE(v, nullptr) << row;
    tops.push_back(menu->frameInWindow(*v).minY());
  }
  // is_sorted accepts equal values, so it shows that no row is above an earlier one, not that they
  // are spaced apart.
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
  const ui::View* divider = menu->find(ui::byId("menuDivider"));
  const ui::View* bar = menu->find(ui::byId("toolbarInputView"));
  const ui::View* addMenu = menu->find(ui::byId("addMenu"));
  ASSERT_TRUE(divider && bar && addMenu);
  // tops[2] is "Files" and tops[3] is "Create image", so the divider has to start between these
  // two.
  EXPECT_GT(menu->frameInWindow(*divider).minY(), tops[2]);
  EXPECT_LT(menu->frameInWindow(*divider).minY(), tops[3]);
  // The menu has to end where the bar begins or higher, so it never covers the bar.
  EXPECT_LE(menu->frameInWindow(*addMenu).maxY(), menu->frameInWindow(*bar).minY());

  // The terms line under an anonymous user's bar stays on one line even at
  // the largest text size.
  auto footer = renderNode(
      "footer",
      [&] {
        return VStack({.spacing = 4}, {ToolbarInputView(config(CredentialsKind::authless)),
                                       ToolbarFooterView(CredentialsKind::authless, true)})
            .padding(ui::Edge::horizontal, 12);
      },
      ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge);
  const ui::View* terms = footer->find(ui::byId("toolbarFooter"));
  ASSERT_NE(terms, nullptr);
  // A wrapped second line at this text size would push the height over the limit.
  EXPECT_LT(footer->frameInWindow(*terms).height(), 30);
  EXPECT_LE(footer->frameInWindow(*terms).width(), 390);

  // Both actions are empty because the sheet is only drawn; what its button runs is tested with
  // the footer.
  auto sheet = renderNode("microphone_sheet", [] { return DisclaimerView([] {}, [] {}); });
  const ui::View* cont = sheet->find(ui::byId("continue"));
  ASSERT_NE(cont, nullptr);
  // 44 points is the usual smallest height for a comfortable touch target on iOS.
  EXPECT_GE(sheet->frameInWindow(*cont).height(), 44);
  EXPECT_NE(sheet->find(ui::byText("Allow microphone to talk to Zorb")), nullptr);
}

class ToolbarInputViewBeforeCredentialsTest : public ToolbarInputViewTest {
 protected:
  // Overrides the base fixture's choice, so the tests start without credentials and decide
  // themselves when these arrive.
  bool signsInAtStart() const override { return false; }
};

TEST_F(ToolbarInputViewBeforeCredentialsTest, ASendBeforeCredentialsShowsTheSpinnerInTheSendButtonsPlace) {
  type("Early bird");
  // Without credentials the message cannot go out yet; the press is remembered and the button
  // waits.
  sending_->buttonPressed();
  auto app = render("spinner", config(CredentialsKind::none));
  EXPECT_EQ(trailingIDs(*app), std::vector<std::string>{"sendButton:loadingCredentials"});
  const ui::View* slot = app->find(ui::byId("trailingSlot"));
  ASSERT_NE(slot, nullptr);
  // The spinner takes the same 31.68 points as the send button, so the row does not shift when one
  // replaces the other.
  EXPECT_NEAR(app->frameInWindow(*slot).width(), 36 * 0.88, 2);
  (void)complete(model_->setUpAuthlessCredentials());
  // Nobody presses again: once the credentials are there, the waiting message goes out by itself.
  // The test ends only after its reply is finished.
  runUntil([&] { return !selected().messages.empty() && noTaskFor(selected().localID); });
}

}  // namespace
}  // namespace zorb::input
