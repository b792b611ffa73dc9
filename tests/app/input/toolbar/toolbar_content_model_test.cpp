// The toolbar content's state against the development backend: the last
// reply's suggestions and the steering offer follow a streamed reply
// (throttled, de-duplicated), another conversation or a regeneration clears
// them, and the two pauses end on time.
#include "app/input/toolbar/toolbar_content_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/input/review_looks.h"
#include "app/input/toolbar/toolbar_view.h"
#include "app/input/toolbar_input_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using State = models::Message::State::Case;

class ToolbarContentModelTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    content_ = ToolbarContentModel::create({.loop = loop_, .chat = vm_, .composer = composer_});
    content_->appeared();
  }
  void TearDown() override {
    content_.reset();
    ChatViewModelFixture::TearDown();
  }
  std::shared_ptr<ToolbarContentModel> content_;
};

TEST_F(ToolbarContentModelTest, AStreamedReplyBringsItsSuggestionsAndOneSteeringOffer) {
  EXPECT_TRUE(content_->isConversationEmpty());
  int rawChanges = 0;
  auto raw = store_->list().messageChanged().sink([&](const models::Message&) { ++rawChanges; });
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  ASSERT_TRUE(lastIs(State::finished));
  // The last throttled value always arrives.
  runUntil([&] { return content_->followUpSuggestions().size() == last().followUpSuggestions.size(); });
  EXPECT_EQ(content_->followUpSuggestions(), last().followUpSuggestions);
  EXPECT_FALSE(content_->isConversationEmpty());
  EXPECT_EQ(content_->steering().option(), ModelSteeringOption::thinkHarder);
  EXPECT_EQ(content_->steering().steeringModelId(), "zorb-4-expert");
  // Announced once although the reply changed many times.
  EXPECT_EQ(chatHost_.countNamed("chat_model_steering_shown"), 1u) << rawChanges << " changes";
  EXPECT_GT(rawChanges, 2);

  const auto rows = content_->rowInputs({});
  EXPECT_TRUE(ToolbarRows::showFollowUps(rows));
  EXPECT_FALSE(ToolbarRows::showPresets(rows));

  // A regeneration clears both at once.
  vm_->chatConversationManager().startedRegeneratingForUserMessage.send(selected().messages.front());
  EXPECT_TRUE(content_->followUpSuggestions().empty());
  EXPECT_FALSE(content_->steering().option());
}

TEST_F(ToolbarContentModelTest, AnotherConversationOrATemporaryChatClearsTheRowsAndTheTypeaheads) {
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  runUntil([&] { return !content_->followUpSuggestions().empty(); });
  models::Typeaheads typeaheads;
  typeaheads.original = "Lis";
  composer_->setTypeaheads(typeaheads);

  store_->startNewConversation();
  runUntil([&] { return content_->isConversationEmpty(); });
  EXPECT_TRUE(content_->followUpSuggestions().empty());
  EXPECT_FALSE(content_->steering().option());
  EXPECT_FALSE(composer_->typeaheads().value());
  // The composer emptied by the program keeps the presets back for a moment.
  runUntil([&] { return content_->canShowPresets(); });
  EXPECT_TRUE(ToolbarRows::showPresets(content_->rowInputs({})));

  composer_->setTypeaheads(typeaheads);
  vm_->chatConversationManager().isTemporaryChat.send(true);
  EXPECT_TRUE(content_->isTemporaryChat());
  EXPECT_FALSE(composer_->typeaheads().value());
  EXPECT_FALSE(ToolbarRows::showPresets(content_->rowInputs({})));
}

TEST_F(ToolbarContentModelTest, TheSwipeAndTheClearedTextPauseButtonsAndPresets) {
  bool resigned = false;
  auto focus = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { resigned = !f; });
  EXPECT_FALSE(content_->dragged(8, 30, false));
  EXPECT_FALSE(content_->dragged(0, 30, true));
  ASSERT_TRUE(content_->dragged(7.9, 10.1, false));
  EXPECT_TRUE(resigned);
  EXPECT_FALSE(content_->allowsButtonPresses());
  // A second swipe during the pause does nothing.
  EXPECT_FALSE(content_->dragged(0, 40, false));
  runUntil([&] { return content_->allowsButtonPresses(); });

  // The keyboard hiding ends the pause early.
  ASSERT_TRUE(content_->dragged(0, 40, false));
  content_->keyboardDidHide();
  EXPECT_TRUE(content_->allowsButtonPresses());
  // A pause begun again takes back the end of the one before: one end
  // waits on the loop, not one for each start.
  const std::size_t waiting = loop_.pendingCount();
  ASSERT_TRUE(content_->dragged(0, 40, false));
  EXPECT_EQ(loop_.pendingCount(), waiting);
  content_->keyboardDidHide();

  content_->textSetByProgram("kept");
  EXPECT_TRUE(content_->canShowPresets());
  content_->textSetByProgram("");
  EXPECT_FALSE(content_->canShowPresets());
  EXPECT_FALSE(ToolbarRows::showPresets(content_->rowInputs({})));
  runUntil([&] { return content_->canShowPresets(); });
}

// Each announcement draws the toolbar again: signals that repeat what it
// shows (every selection says "not temporary" again and asks to clear the
// rows, the composer is emptied again during its pause) announce nothing.
TEST_F(ToolbarContentModelTest, SignalsThatChangeNothingShownAnnounceNothing) {
  int changes = 0;
  auto counted = content_->changed.sink([&](std::monostate) { ++changes; });
  auto& manager = vm_->chatConversationManager();
  manager.isTemporaryChat.send(false);
  manager.startedRegeneratingForUserMessage.send(models::Message{});
  EXPECT_EQ(changes, 0);
  content_->textSetByProgram("");
  EXPECT_EQ(changes, 1);  // the presets held back
  const std::size_t waiting = loop_.pendingCount();
  content_->textSetByProgram("");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(loop_.pendingCount(), waiting);  // one end of the pause waits
  manager.isTemporaryChat.send(true);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(content_->isTemporaryChat());
}

// The pauses change only what they gate: past the first turn the presets'
// pause neither begins nor ends with an announcement (they cannot show), and
// the swipe's switch reaches its readers alone; in an empty conversation the
// presets go and come back with one announcement each.
TEST_F(ToolbarContentModelTest, ThePausesAnnounceOnlyWhatTheyChangeOnScreen) {
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  ASSERT_TRUE(lastIs(State::finished));
  runUntil([&] { return !content_->followUpSuggestions().empty() && content_->canShowPresets(); });
  int changes = 0;
  auto counted = content_->changed.sink([&](std::monostate) { ++changes; });
  int flips = 0;
  const int watch = content_->buttonPresses()->changeSignal().subscribe([&] { ++flips; });

  content_->textSetByProgram("");
  EXPECT_FALSE(content_->canShowPresets());
  runUntil([&] { return content_->canShowPresets(); });
  ASSERT_TRUE(content_->dragged(0, 40, false));
  EXPECT_FALSE(content_->allowsButtonPresses());
  runUntil([&] { return content_->allowsButtonPresses(); });
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(flips, 2);

  store_->startNewConversation();
  runUntil([&] { return content_->isConversationEmpty() && content_->canShowPresets(); });
  changes = 0;
  content_->textSetByProgram("");
  EXPECT_EQ(changes, 1);
  runUntil([&] { return content_->canShowPresets(); });
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(ToolbarRows::showPresets(content_->rowInputs({})));
  content_->buttonPresses()->changeSignal().unsubscribe(watch);
}

TEST_F(ToolbarContentModelTest, TheRowsStandAboveTheToolbarWithoutChangingItsHeight) {
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  runUntil([&] { return !content_->followUpSuggestions().empty() && content_->steering().option(); });
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  ui::RenderOptions options;
  if (auto made = ui::FreeTypeTextMeasurer::create()) {
    fonts = std::move(made).value();
    options.fonts = fonts.get();
  }
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    for (const bool inline_ : {false, true}) {
      auto keyboard = std::make_shared<bool>(false);
      auto redraw = std::make_shared<ui::ObservableObject>();
      ui::TestApp app(ui::TestAppOptions{.screen = look.size, .traits = look.traits, .measurer = fonts.get()});
      // The host draws the toolbar again when what it knows changes.
      app.setRoot(Component([this, toolbar, keyboard, inline_, redraw](ui::BuildContext& ctx) {
        ctx.observe(redraw);
        ui::Node view = ToolbarView({.toolbar = toolbar,
                                       .chat = vm_,
                                       .composer = composer_,
                                       .content = content_,
                                       .gate = [inline_](const std::string& g) {
                                         return inline_ && g == "ios_inline_follow_ups_enabled";
                                       },
                                       .inputs = [keyboard] { return ToolbarRowInputs{.isKeyboardPresented = *keyboard}; },
                                       .makeInputBar = [this](bool, bool) {
                                         return ToolbarInputView({.composer = composer_,
                                                                  .credentials = CredentialsKind::authed})
                                             .padding(ui::Edge::horizontal, 12)
                                             .padding(ui::Edge::bottom, 8);
                                       }});
        return VStack({Spacer(), view}).background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
      }));
      app.advance(0.3);
      const ui::View* bar = app.find(ui::byId("toolbarView"));
      const ui::View* anchor = app.find(ui::byId("toolbarRowsAnchor"));
      ASSERT_TRUE(bar && anchor) << look.name;
      const ui::Rect withRows = app.frameInWindow(*bar);
      const ui::View* row = app.find(ui::byId(inline_ ? "steering:thinkHarder" : "followUpsView"));
      ASSERT_NE(row, nullptr) << look.name << inline_;
      // The row ends on the toolbar's top edge, outside its frame.
      EXPECT_LE(app.frameInWindow(*row).maxY(), app.frameInWindow(*anchor).minY() + 0.5) << look.name;
      ASSERT_TRUE(toolbar->toolbarContentSize.value()) << look.name;
      EXPECT_NEAR(toolbar->toolbarContentSize.value()->height, withRows.size.height, 0.5) << look.name;
      EXPECT_TRUE(ui::ViewRenderer::writePng(
          app.window(), dir / (std::string("toolbar_rows_") + (inline_ ? "steering_" : "follow_ups_") + look.name + ".png"),
          options));

      // The keyboard hides the rows; the toolbar keeps its height.
      *keyboard = true;
      redraw->objectWillChange();
      app.advance(0.3);
      EXPECT_EQ(app.find(ui::byId(inline_ ? "steering:thinkHarder" : "followUpsView")), nullptr) << look.name;
      EXPECT_NEAR(app.frameInWindow(*app.find(ui::byId("toolbarView"))).size.height, withRows.size.height, 0.01)
          << look.name;
    }
  }
}

}  // namespace
}  // namespace zorb::input
