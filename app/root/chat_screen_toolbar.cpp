#include "app/root/chat_screen_toolbar.h"

#include <memory>
#include <string>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/jump_down_button.h"
#include "app/input/composition_manager.h"
#include "app/input/input_bar_sending.h"
#include "app/input/speech_button_model.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_view.h"
#include "app/input/toolbar/toolbar_view_controller.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/session/show_age_verification_options.h"
#include "app/session/zorb_model.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

namespace {

// Whether the composer's text view has the keyboard: true from the moment it
// begins editing until it ends.
struct ComposerKeyboard {
  explicit ComposerKeyboard(appui::ResizableTextFieldModel& field) {
    subscriptions.push_back(field.didBeginEditing.sink([this](const std::string&) {
      if (!presented.value()) presented.send(true);
    }));
    subscriptions.push_back(field.didEndEditing.sink([this](const std::string&) {
      if (presented.value()) presented.send(false);
    }));
  }
  runtime::CurrentValueSubject<bool> presented{false};
  runtime::CancellableSet subscriptions;
};

}  // namespace

std::shared_ptr<ui::ViewController> makeToolbar(const ChatScreenParts& parts,
                                                const std::shared_ptr<conversation::ConversationViewController>& transcript) {
  input::ToolbarNeighbours n = parts.inputBars.mainScreen;
  n.isVoicePresented = parts.main->isVoicePresented;
  n.rightbarShownPercent = parts.main->rightbarShownPercent;
  if (transcript) n.isAtBottom = transcript->scrollModel()->isAtBottom;
  if (parts.sizes) n.appToolbarContentSize = &parts.sizes->toolbarContentSize;
  n.featureFlagsUpdated = parts.inputBars.featureFlagsUpdated;
  // Kept by the toolbar's input bar, which outlives the content following it.
  auto keyboard = std::make_shared<ComposerKeyboard>(parts.composer->resizableTextFieldModel());
  n.keyboardPresented = keyboard->presented;
  auto content = input::ToolbarContentModel::create(
      {.loop = *parts.loop, .chat = parts.chat, .composer = parts.composer, .toolbar = parts.toolbar, .neighbours = std::move(n)});
  content->appeared();
  // The flags the app loaded before the chat came on screen count as the
  // first update: the typeahead gates are read now, and again at each update.
  if (auto fetching = content->typeaheadFetching()) fetching->featureFlagsUpdated();
  runtime::MainLoop& loop = *parts.loop;
  std::weak_ptr<chat::ChatViewModel> weakChat = parts.chat;
  auto sidebarLayout = parts.inputBars.sidebarLayout;
  auto log = parts.log;
  auto event = parts.event;
  // The main bar's and the companion bar's sending ends: the same composer,
  // each with its bar's rules (which page lets Return send, the keyboard
  // after a send, the log line).
  auto makeSending = [&](input::InputBarVariant variant) {
    auto sending = input::InputBarSending::create(
        {.loop = loop,
         .clock = loop.clock(),
         .chatViewModel = parts.chat,
         .compositionManager = parts.composer,
         .userManager = parts.users,
         .session = parts.session,
         .log = log,
         .logEvent = [event](const std::string& name) {
           if (event) event(name);
         },
         .sidebarLayout = [sidebarLayout] { return sidebarLayout ? sidebarLayout() : models::SidebarLayout::none; },
         // The general age gate: the remote minimum age, its failure alert,
         // the sign-out on failure and its events.
         .ageCheckOptions = [session = std::weak_ptr<session::ZorbModel>(parts.session)] {
           auto s = session.lock();
           return s ? session::ShowAgeVerificationOptions::standard(s->host()) : session::ShowAgeVerificationOptions{};
         },
         .variant = variant});
    // While the microphone dictates, the trailing button is its stop button.
    if (parts.inputBars.mic) sending->followTranscribing(parts.inputBars.mic->transcribing());
    return sending;
  };
  auto sending = makeSending(input::InputBarVariant::main);
  auto companionSending = makeSending(input::InputBarVariant::companion);
  auto bars = makeToolbarVoiceBars(parts, sending, companionSending);
  // The keyboard follows the composer; the bars keep both alive.
  struct Kept {
    std::shared_ptr<ComposerKeyboard> keyboard;
    std::shared_ptr<ToolbarVoiceBars> bars;
  };
  auto kept = std::make_shared<Kept>(Kept{keyboard, bars});
  auto makeImageControls = parts.inputBars.makeImageControls;
  auto toolbar = parts.toolbar;
  // The jump-to-bottom button over the input bar, shown while the person
  // has scrolled up a conversation.
  const bool inlineFollowUps = parts.checkGate && parts.checkGate("ios_inline_follow_ups_enabled");
  auto jump = conversation::JumpDownModel::create(loop, parts.chat, inlineFollowUps);
  ui::Node view = input::ToolbarView(
      {.toolbar = parts.toolbar,
       .chat = parts.chat,
       .composer = parts.composer,
       .content = content,
       .gate = parts.checkGate,
       .makeInputBar = [bars, keyboard](bool presets, bool typeaheads) {
         return chatInputBar(bars, keyboard->presented.value(), presets, typeaheads);
       },
       .makeImageControls = [makeImageControls, toolbar] { return makeImageControls(toolbar); },
       .makeCompanionBar = [bars, keyboard](bool typeaheads, bool visible) {
         return companionInputBar(bars, keyboard->presented.value(), typeaheads, visible);
       },
       .makeJumpDownButton =
           [jump](std::function<ui::Node(ui::Node)> touchRegion) {
             return conversation::JumpDownWrapper(jump, std::move(touchRegion));
           },
       .scroll = transcript ? transcript->scrollModel() : std::shared_ptr<appui::ZorbScrollViewModel>(),
       .actions = kept});
  // The composer's picture chips open their picture full screen over the
  // lightboxes' services: Save and the share link reach the app.
  view = view.environmentObject(parts.lightbox);
  return std::make_shared<input::ToolbarViewController>(input::ToolbarViewController::Dependencies{
      .loop = loop,
      .toolbar = parts.toolbar,
      .content = view,
      .selectedConversationChanged = parts.chat->conversationsManager()->list().selectedConversationChanged()});
}

}  // namespace zorb::root
