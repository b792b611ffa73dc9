// The chat page as the root content controller hosts it (root view, chat
// screen, transcript, a toolbar with the jump button), drawn to
// <build>/review/chat-page-*.png in four looks: empty with the logo, a
// conversation, scrolled up with the jump button, and with the keyboard
// up. The frames checked: the logo centred above the toolbar, the rows
// within the margins and the card, the card ending above the toolbar's
// padding (and above the keyboard), the jump button centred on the
// toolbar.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/jump_down_button.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/conversation/keyboard_changes.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/conversation/screen/content_parts_stand_ins.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using namespace ui::nodes;

// Used for the drawn bar, for the sizes published in toolbar_ and for the expected frames, which
// must all agree.
constexpr double kInputBarHeight = 60;

// The toolbar's layer: an input bar at the bottom and the jump button on it.
ui::Node toolbarLayer(std::shared_ptr<JumpDownModel> jump) {
  // The spacer pushes the bar to the bottom. With a spacing of 0, the gap that the test expects
  // between jump button and bar has to come from the button's wrapper.
  return VStack({.spacing = 0},
                {Spacer(), JumpDownWrapper(std::move(jump)),
                 RoundedRectangle(22)
                     .fill(ui::Color::system(ui::SystemColor::secondarySystemBackground))
                     .frame(std::nullopt, kInputBarHeight)
                     .padding(ui::Edge::horizontal, 12)
                     .accessibilityIdentifier("inputBar")});
}

// Six messages, user and reply in turn, each naming the one before as its parent. The IDs derive
// from the argument: "c-phone-light" gives "c-phone-light-m0" to "c-phone-light-m5", so the looks
// don't share any.
models::Conversation fox(const std::string& localID) {
  const std::vector<std::string> texts = {
      "What is a fox?",
      "A **fox** is a small wild member of the dog family.\n\n- Red foxes live on every continent but Antarctica\n"
      "- They hunt mice by pouncing\n\nFoxes are mostly active at dusk and at night.",
      "And where do they sleep?",
      "In a den: often a burrow dug by another animal, enlarged by the fox.\n\n```\nden = burrow + fox\n```",
      "Do they live in cities?",
      "Yes. Urban foxes are common in many European cities, where they eat scraps and small animals."};
  std::vector<models::Message> messages;
  // Stays empty for the first message, which has no parent.
  std::string parent;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    models::Message m;
    m.localID = localID + "-m" + std::to_string(i);
    m.sender = i % 2 == 0 ? models::Sender::user : models::Sender::zorb;
    m.message = texts[i];
    m.parentLocalID = parent;
    m.state = models::Message::State::finished();
    parent = m.localID;
    messages.push_back(std::move(m));
  }
  // A fixed time, the same in every run.
  return models::Conversation({.localID = localID, .conversationID = "server-" + localID}, std::move(messages),
                              foundation::Date::fromUnixSeconds(0));
}

// Hosts the page through the root content controller and shares three state objects with it:
// main_, toolbar_ and keyboard_. The test changes the page through the store, the window and the
// toolbar sizes, waits with settlesTo(), and then reads frames from the window.
class ChatPagePictures : public chat::testing::ChatViewModelFixture {
 protected:
  // The feed and the controllers go before the app, because the feed was built on the app's
  // window. The base fixture, which owns the loop and the view models they use, is taken down
  // last.
  void TearDown() override {
    feed_.reset();
    root_.reset();
    app_.reset();
    ChatViewModelFixture::TearDown();
  }
  // The app comes first since the feed needs its window, and the feed comes before the root so
  // that keyboard changes are passed on from the start. The factories below run while the root
  // builds its screens; one of them sets transcript_, so the test can use it after this call only
  // if the chat screen was really mounted.
  void mount(const ui::TestAppOptions& options) {
    app_ = std::make_unique<ui::TestApp>(options);
    feed_ = std::make_unique<WindowKeyboardFeed>(app_->window(), keyboard_);
    // Hands out the fixture's own view model, so the page shows what the test does to the store.
    ContentViewController::Dependencies d{.loop = loop_, .mainViewModel = main_, .makeChatViewModel = [this] { return vm_; }};
    d.makeContentParts = [this](ContentViewController&) {
      screen::ContentViewParts parts{.loop = loop_, .session = model_};
      // Answers yes for this one gate and no for every other.
      parts.checkGate = [](const std::string& gate) { return gate == screen::kUIKitChatGate; };
      parts.completeHeader = [this](screen::WordmarkModel& header) {
        // The header follows the same toolbar size and keyboard state as the chat screen, so the
        // logo's position depends on what the test publishes in toolbar_.
        header.toolbarContentSize = toolbar_->toolbarContentSize;
        header.keyboardPresented = keyboard_->keyboardPresentedByObservedKeyboard;
      };
      screen::testing::fillWithStandIns(parts);
      return parts;
    };
    d.completeChatScreen = [this](ChatViewController::Dependencies& screen) {
      screen.toolbar = toolbar_;
      screen.keyboard = keyboard_;
      // Keeps a reference to the controller it returns; the test reads message frames, insets and
      // the scroll view through it.
      screen.makeTranscript = [this] {
        transcript_ = ConversationViewController::create({.loop = loop_,
                                                         .mainViewModel = main_,
                                                         .chatViewModel = vm_,
                                                         .toolbar = toolbar_,
                                                         .keyboard = keyboard_,
                                                         .replyCells = {.markdown = markdown::testing::testMarkdownServices()}});
        return transcript_;
      };
      // The pages beside the chat page, off screen in these pictures.
      screen.makeFeed = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeCompanions = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeCameraPopover = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeToolbar = [this] {
        // The jump button's model is built on the same view model as the page.
        auto layer = std::make_shared<ui::HostingController>(toolbarLayer(JumpDownModel::create(loop_, vm_, false)));
        layer->hostingView().setAvoidsKeyboard(true);  // the bar rides on the keyboard
        return layer;
      };
    };
    root_ = std::make_shared<ContentViewController>(std::move(d));
    app_->setRoot(root_);
    app_->window().setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    app_->advance(1);
  }
  // Serves the loop and moves the screen's time on until `shown` holds, for
  // at most a minute, which only a fault takes; whether it holds.
  bool settlesTo(const std::function<bool()>& shown) {
    // The bound counts real time, while the screen's own time moves only through advance(). Each
    // round serves the loop for 20 milliseconds and moves the screen on by 0.1.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    app_->advance(1);
    while (!shown() && std::chrono::steady_clock::now() < bound) {
      serve(std::chrono::milliseconds(20));
      app_->advance(0.1);
    }
    // Moves on once more after the condition first holds and then asks again, so the result
    // describes the screen as the caller will find it, not a passing state.
    app_->advance(1);
    return shown();
  }
  // Draws with the traits of `options`, which must be those the page was mounted with. The name
  // becomes the file name, so it has to differ between looks and states.
  void draw(const std::string& name, const ui::TestAppOptions& options) {
    app_->advance(1);
    // The keyboard itself is the system's: a grey block where it stands.
    std::shared_ptr<ui::View> keyboard;
    if (app_->window().isKeyboardVisible()) {
      keyboard = std::make_shared<ui::View>();
      keyboard->setFrame(app_->window().keyboardFrame());
      keyboard->setBackgroundColor(ui::Color::system(ui::SystemColor::systemGray4));
      app_->window().addSubview(keyboard);
    }
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(app_->window(), path,
                                              {.scale = 2, .fonts = fonts_->get(), .traits = options.traits});
    // Removed before the assertion, which would leave the function on a failure and keep the block
    // in the window for the checks that follow.
    if (keyboard) keyboard->removeFromSuperview();
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
  // Climbs from the transcript through its parents to the first chat screen. Null if no transcript
  // was made or none of its ancestors is a chat screen.
  ChatViewController* chatScreen() {
    for (ui::ViewController* c = transcript_ ? transcript_->parent() : nullptr; c; c = c->parent()) {
      if (auto* screen = dynamic_cast<ChatViewController*>(c)) return screen;
    }
    return nullptr;
  }

  std::shared_ptr<MainScreenState> main_ = std::make_shared<MainScreenState>();
  std::shared_ptr<ToolbarSizes> toolbar_ = std::make_shared<ToolbarSizes>();
  std::shared_ptr<KeyboardChanges> keyboard_ = std::make_shared<KeyboardChanges>();
  std::unique_ptr<ui::TestApp> app_;
  std::unique_ptr<WindowKeyboardFeed> feed_;
  std::shared_ptr<ContentViewController> root_;
  // Set by makeTranscript in mount(), and shared with the page.
  std::shared_ptr<ConversationViewController> transcript_;
  // Creation may fail, so the test checks the result before it uses the measurer. Both the app and
  // the PNG writer borrow it as a raw pointer.
  Result<std::unique_ptr<ui::FreeTypeTextMeasurer>> fonts_ = ui::FreeTypeTextMeasurer::create();
};

// Takes one page through four states for each look, each building on the one before: empty, with a
// conversation, scrolled to the top, and with the keyboard up. The page is built anew for each
// look, while the store, toolbar_ and keyboard_ carry over and have to be set back.
TEST_F(ChatPagePictures, EmptyConversationScrolledUpAndKeyboardInFourLooks) {
  ASSERT_TRUE(fonts_.ok());
  static const struct {
    const char* name;
    ui::Size screen;
    bool dark;
  } looks[] = {{"phone-light", {390, 844}, false},
               {"phone-dark", {390, 844}, true},
               {"tablet-light", {1024, 1366}, false},
               {"tablet-dark", {1024, 1366}, true}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    ui::TestAppOptions options;
    options.screen = look.screen;
    const bool tablet = look.screen.width >= 600;
    options.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    options.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
    options.measurer = fonts_->get();
    // Sent before mounting, with the height the drawn bar really has; the expected positions below
    // count on it.
    toolbar_->toolbarVoiceChatInputSize.send(ui::Size{look.screen.width, kInputBarHeight});
    toolbar_->toolbarContentSize.send(ui::Size{look.screen.width, kInputBarHeight});
    // From the second look on, the store still has the previous look's conversation selected,
    // which would hide the logo.
    store_->startNewConversation();
    mount(options);
    ASSERT_TRUE(transcript_) << "the chat screen mounted its transcript";
    ChatViewController* screen = chatScreen();
    ASSERT_TRUE(screen);
    const double bottomSafe = options.safeArea.bottom;
    const double padding = tablet ? 26 : 10;

    // Empty: the logo in the middle of the space above the toolbar.
    ui::View* logo = nullptr;
    // The result is ignored on purpose, as the assertions after it tell a missing logo from a
    // hidden one.
    settlesTo([&] {
      logo = app_->find(ui::byId("wordmark.logo"));
      return logo && app_->isVisible(*logo);
    });
    // Looked up again, since the screen moved on after the last time the condition stored the
    // pointer.
    logo = app_->find(ui::byId("wordmark.logo"));
    ASSERT_TRUE(logo);
    ASSERT_TRUE(app_->isVisible(*logo));
    const ui::Rect logoFrame = app_->frameInWindow(*logo);
    EXPECT_NEAR(logoFrame.midX(), look.screen.width / 2, 0.5);
    // On the phone the space runs from 47 to 844 - 34 - 60 = 750, so the centre is at 398.5. On
    // the tablet it runs from 24 to 1286, with the centre at 655.
    EXPECT_NEAR(logoFrame.midY(), (options.safeArea.top + look.screen.height - bottomSafe - kInputBarHeight) / 2, 1)
        << "in the middle of the safe area above the toolbar";
    draw(std::string("chat-page-empty-") + look.name, options);

    // A conversation: the rows within the margins, the card above the
    // toolbar's padding, the logo gone.
    const auto conversation = fox(std::string("c-") + look.name);
    bool laidOut = false;
    // Set before the list changes, so the layout that the change causes can't be missed.
    transcript_->onLayoutFinished = [&] { laidOut = true; };
    // The conversation has to be in the list before it can be selected by its ID.
    store_->list().replaceConversations({conversation});
    store_->list().select(conversation.localID);
    store_->list().announceSelectedConversation(conversation);
    // Both conditions are needed: a layout may finish before the new messages have arrived, and
    // the six items may be there before they are laid out.
    runUntil([&] { return laidOut && transcript_->displayItems().size() == conversation.messages.size(); });
    // 844 - 34 - 10 = 800 on the phone and 1366 - 20 - 26 = 1320 on the tablet. The bar's height
    // isn't subtracted, so the card reaches down behind the bar, whose top is at 750 on the phone.
    // All figures are whole numbers, which lets the wait compare them exactly.
    const double cardEnd = look.screen.height - bottomSafe - padding;
    settlesTo([&] { return app_->frameInWindow(screen->conversationMaskViewReference()).maxY() == cardEnd; });
    const ui::Rect card = app_->frameInWindow(screen->conversationMaskViewReference());
    EXPECT_DOUBLE_EQ(card.maxY(), cardEnd) << "the card ends above the padding";
    // The tablet's rows sit in a centred column 700 wide with 16 inside each edge: (1024 - 700) /
    // 2 + 16 = 178. The phone has just the 16.
    const double side = tablet ? (look.screen.width - 700 + 32) / 2 : 16;
    for (const auto& m : conversation.messages) {
      auto frame = transcript_->messageFrames().find(m.localID);
      ASSERT_NE(frame, transcript_->messageFrames().end());
      EXPECT_DOUBLE_EQ(frame->second.minX(), side);
    }
    logo = app_->find(ui::byId("wordmark.logo"));
    // The logo may be gone from the tree or merely hidden; either will do.
    EXPECT_TRUE(!logo || !app_->isVisible(*logo)) << "no logo over a conversation";
    draw(std::string("chat-page-conversation-") + look.name, options);

    // Scrolled up: the jump button, centred on the toolbar.
    transcript_->scrollView()->setContentOffset({0, 0});
    // The button is expected only if the content is more than 40 higher than the visible area. In
    // a look where the conversation nearly fits, both the checks and the picture are left out.
    const bool tall = transcript_->scrollView()->contentSize().height > transcript_->scrollView()->bounds().height() + 40;
    if (tall) settlesTo([&] { return app_->find(ui::byId("JumpDownButton")) != nullptr; });
    ui::View* jump = app_->find(ui::byId("JumpDownButton"));
    if (tall) {
      ASSERT_TRUE(jump);
      const ui::Rect f = app_->frameInWindow(*jump);
      EXPECT_NEAR(f.midX(), look.screen.width / 2, 0.5);
      // 844 - 34 - 60 - 6 = 744 on the phone and 1280 on the tablet.
      EXPECT_NEAR(f.maxY(), look.screen.height - bottomSafe - kInputBarHeight - 6, 1) << "6 points above the bar";
      draw(std::string("chat-page-scrolled-up-") + look.name, options);
    }

    // The keyboard up: the card ends above it.
    app_->window().showKeyboard(tablet ? 400 : 300, 0);
    // The keyboard's height takes the place of the bottom safe area and isn't added to it: 844 -
    // 300 - 10 = 534 on the phone, 1366 - 400 - 26 = 940 on the tablet.
    const double raisedEnd = look.screen.height - (tablet ? 400 : 300) - padding;
    // Waits for the card and for the transcript's inset, as both are checked below and one may
    // change before the other.
    settlesTo([&] {
      return app_->frameInWindow(screen->conversationMaskViewReference()).maxY() == raisedEnd &&
             transcript_->insets().keyboardHeight > 0;
    });
    const ui::Rect raised = app_->frameInWindow(screen->conversationMaskViewReference());
    EXPECT_DOUBLE_EQ(raised.maxY(), raisedEnd) << "above the keyboard";
    EXPECT_GT(transcript_->insets().keyboardHeight, 0);
    draw(std::string("chat-page-keyboard-") + look.name, options);
    // Done while the feed still exists, so that keyboard_, which the next look uses again, hears
    // that the keyboard has gone.
    app_->window().hideKeyboard(0);
    app_->advance(1);
    feed_.reset();
    root_.reset();
    // Cleared so that the assertion after the next mount proves that a new transcript was made and
    // doesn't pass on the old one.
    transcript_.reset();
    app_.reset();
  }
}

}  // namespace
}  // namespace zorb::conversation
