/*
 * Wires chat models that already exist into a content view controller. makeChatScreenContent
 * checks the required parts, fills in two defaults and gives the controller callbacks, which later
 * supply the content's parts and the makers of the transcript, the toolbar and, when windows can
 * be added, the panel window. The callbacks hold their own copies of the parts, so what the parts
 * share stays alive with them. The transcript maker leaves its controller in a shared slot that
 * the toolbar maker reads, so the transcript has to be made first. The input bar's rows are worked
 * out from the models' current values each time the toolbar asks for them.
 */
#include "tools/zorb/chat_screen_assembly.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/input_bar_sending.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/text_to_speech_bar.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_image_controls.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/toolbar_view.h"
#include "app/input/toolbar/toolbar_view_controller.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar_input_view.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

input::CredentialsKind credentialsKind(const session::ZorbModel& session) {
  const auto credentials = session.credentials.value();
  if (!credentials) return input::CredentialsKind::none;
  return credentials->isAuthed() ? input::CredentialsKind::authed : input::CredentialsKind::authless;
}

// The typeahead suggestions for the composer's text, touchable through the
// toolbar's window; a chosen one is sent as the next message.
ui::Node typeaheadsRow(const ChatScreenParts& parts, const models::Typeaheads& typeaheads) {
  // The send closure holds the chat weakly, so a suggestions row does not by itself keep the chat
  // alive. A choice made after the chat has gone does nothing.
  std::weak_ptr<chat::ChatViewModel> weakChat = parts.chat;
  runtime::MainLoop* loop = parts.loop;
  auto event = parts.event;
  input::TypeaheadsViewConfig config{.typeaheads = typeaheads,
                                     .composer = parts.composer,
                                     .send = [weakChat, loop](models::Composition composition) {
                                       auto chat = weakChat.lock();
                                       if (!chat) return;
                                       // Listeners hear of the coming send before its task is
                                       // spawned. The task is detached, so nothing here waits for
                                       // the send or sees its result.
                                       chat->willSendComposition.send({});
                                       runtime::spawnDetached(*loop, chat->sendComposition(std::move(composition), true));
                                     },
                                     .config = parts.toolbar->typeaheadsManager->typeaheadsConfig(),
                                     .log = parts.log};
  // Only the event's name is passed on; its properties and trackers are dropped.
  config.logEvent = [event](const std::string& name, const telemetry::AnalyticsProperties&, const telemetry::Trackers&) {
    if (event) event(name);
  };
  config.enableImproveModel = parts.enableImproveModel;
  return input::ToolbarAllowHitTest(input::TypeaheadsView(std::move(config)), parts.toolbar, "TypeaheadsView");
}

// The chat bar with the rows above it: the presets while the conversation
// is empty, the typeahead suggestions while the user types, and the
// read-aloud bar while a reply is read aloud.
ui::Node inputBar(const ChatScreenParts& parts, const std::shared_ptr<input::InputBarSending>& sending, bool presets,
                  bool typeaheads) {
  // Rows stack from top to bottom in the order they are pushed: suggestions, read-aloud bar,
  // presets, input bar. With presets true, typeaheads false and no open player there are two rows,
  // the presets above the input bar.
  std::vector<ui::Node> rows;
  const auto shownTypeaheads = parts.composer->typeaheads().value();
  // typeaheadsRow dereferences typeaheadsManager without a check of its own, so this condition is
  // its precondition.
  if (typeaheads && shownTypeaheads && parts.toolbar->typeaheadsManager) {
    rows.push_back(typeaheadsRow(parts, *shownTypeaheads));
  }
  const auto& readAloud = parts.toolbar->textToSpeechManager;
  // A current player that is not open adds no row, so closing the player removes the bar the next
  // time the rows are built.
  if (auto player = readAloud->currentPlayer.value(); player && player->isOpen.value()) {
    rows.push_back(input::ToolbarAllowHitTest(input::TextToSpeechBar(player, readAloud), parts.toolbar, "TextToSpeechBar")
                       .padding(ui::Edge::horizontal, 12)
                       .padding(ui::Edge::bottom, 8));
  }
  if (presets) {
    // The function is copied out because the closure below may outlive this call's reference to
    // the parts.
    auto config = parts.dynamicConfig;
    rows.push_back(input::PresetsView({.composer = parts.composer,
                                       .toolbar = parts.toolbar,
                                       .gate = parts.checkGate,
                                       .dynamicConfig = [config](const std::string& name) {
                                         // Calling an empty function would throw, so with no
                                         // configuration source every name gets a default Json
                                         // value.
                                         return config ? config(name) : foundation::Json();
                                       }})
                       .padding(ui::Edge::bottom, 8));
  }
  // The user manager is optional here, and without one the title is "Auto". The title is read as
  // the bar is built, so a newly chosen model shows once the bar is built again.
  const std::string modelTitle = parts.users ? parts.users->selectedModel.modeTitle() : std::string("Auto");
  rows.push_back(input::ToolbarInputView({.composer = parts.composer,
                                          .sending = sending,
                                          .credentials = credentialsKind(*parts.session),
                                          .gate = parts.checkGate,
                                          .isTemporaryChat = parts.chat->chatConversationManager.isTemporaryChat.value(),
                                          .modelTitle = modelTitle})
                     .padding(ui::Edge::horizontal, 12)
                     .padding(ui::Edge::bottom, 8));
  return VStack({.spacing = 0}, std::move(rows));
}

// Whether the composer's text view has the keyboard: true from the moment it
// begins editing until it ends.
struct ComposerKeyboard {
  // Both sinks capture this, so the object must stay at one address while they are subscribed;
  // makeToolbar holds it through a shared_ptr for that. The subscriptions are declared after the
  // subject and so are destroyed before it.
  explicit ComposerKeyboard(appui::ResizableTextFieldModel& field) {
    subscriptions.push_back(field.didBeginEditing.sink([this](const std::string&) {
      // Sends only on a change: a second begin-editing while the value is already true tells
      // subscribers nothing new.
      if (!presented.value()) presented.send(true);
    }));
    subscriptions.push_back(field.didEndEditing.sink([this](const std::string&) {
      if (presented.value()) presented.send(false);
    }));
  }
  runtime::CurrentValueSubject<bool> presented{false};
  runtime::CancellableSet subscriptions;
};

// The toolbar's controller over the chat view model's toolbar model and
// composer, following the transcript's bottom.
std::shared_ptr<ui::ViewController> makeToolbar(const ChatScreenParts& parts,
                                                const std::shared_ptr<conversation::ConversationViewController>& transcript) {
  input::ToolbarNeighbours n;
  n.isVoicePresented = parts.main->isVoicePresented;
  n.rightbarShownPercent = parts.main->rightbarShownPercent;
  if (transcript) n.isAtBottom = transcript->scrollModel()->isAtBottom;
  // This is a plain pointer into the shared sizes object, valid only while something owns that
  // object. The copy of the parts held by makeInputBar below is one such owner.
  if (parts.sizes) n.appToolbarContentSize = &parts.sizes->toolbarContentSize;
  n.featureFlagsUpdated = parts.featureFlagsUpdated;
  // Kept by the toolbar's input bar, which outlives the content following it.
  auto keyboard = std::make_shared<ComposerKeyboard>(parts.composer->resizableTextFieldModel());
  n.keyboardPresented = keyboard->presented;
  // The neighbours are moved from here, so every field of n has to be set above this call.
  auto content = input::ToolbarContentModel::create(
      {.loop = *parts.loop, .chat = parts.chat, .composer = parts.composer, .toolbar = parts.toolbar, .neighbours = std::move(n)});
  content->appeared();
  // The flags the app loaded before the chat came on screen count as the
  // first update: the typeahead gates are read now, and again at each update.
  if (auto fetching = content->typeaheadFetching()) fetching->featureFlagsUpdated();
  runtime::MainLoop& loop = *parts.loop;
  std::weak_ptr<chat::ChatViewModel> weakChat = parts.chat;
  auto sidebarLayout = parts.sidebarLayout;
  auto log = parts.log;
  auto event = parts.event;
  // Made once per toolbar and captured by makeInputBar, so each rebuilt input bar goes on using
  // the same sending object.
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
       .sidebarLayout = [sidebarLayout] { return sidebarLayout ? sidebarLayout() : models::SidebarLayout::none; }});
  ui::Node view = input::ToolbarView(
      {.toolbar = parts.toolbar,
       .chat = parts.chat,
       .composer = parts.composer,
       .content = content,
       .gate = parts.checkGate,
       .makeInputBar = [parts, sending, keyboard](bool presets, bool typeaheads) {
         (void)keyboard;
         // The keyboard is captured only to prolong its life: without it the object would be
         // destroyed when makeToolbar returns, and its subscriptions with it.
         return inputBar(parts, sending, presets, typeaheads);
       },
       .makeImageControls = [toolbar = parts.toolbar] { return input::ToolbarImageControls({.toolbar = toolbar}); },
       .scroll = transcript ? transcript->scrollModel() : std::shared_ptr<appui::ZorbScrollViewModel>()});
  return std::make_shared<input::ToolbarViewController>(input::ToolbarViewController::Dependencies{
      .loop = loop,
      .toolbar = parts.toolbar,
      .content = view,
      .selectedConversationChanged = parts.chat->conversationsManager->list().selectedConversationChanged()});
}

// What the transcript's replies use: the app's gates, and for the speech
// buttons the toolbar's own read-aloud manager, so a tap opens the
// toolbar's read-aloud bar for that reply.
conversation::ZorbMessageCell::Services replyCellServices(const ChatScreenParts& parts) {
  conversation::ZorbMessageCell::Services services;
  services.checkGate = parts.checkGate;
  services.actions.checkGate = parts.checkGate;
  // The cast gives null when the toolbar's manager is not of this type, and the replies' actions
  // then get no read-aloud manager.
  services.actions.textToSpeech =
      std::dynamic_pointer_cast<conversation::TextToSpeechManager>(parts.toolbar->textToSpeechManager);
  return services;
}

// The chat screen container's pages made here: the transcript, the toolbar
// and the toolbar's panel window.
void completeChatScreen(const ChatScreenParts& parts, conversation::ChatViewController::Dependencies& screen) {
  // The container, the transcript and the toolbar's neighbours all use this one sizes object, so a
  // size written by one is seen by the others.
  screen.toolbar = parts.sizes;
  // The transcript is made first; the toolbar follows its bottom.
  auto transcriptSlot = std::make_shared<std::shared_ptr<conversation::ConversationViewController>>();
  // The slot is a pointer to a pointer because each lambda copies its captures. A plain transcript
  // pointer would be copied into the toolbar's lambda while still null.
  screen.makeTranscript = [parts, transcriptSlot]() -> std::shared_ptr<ui::ViewController> {
    auto transcript = conversation::ConversationViewController::create({.loop = *parts.loop,
                                                                         .mainViewModel = parts.main,
                                                                         .chatViewModel = parts.chat,
                                                                         .toolbar = parts.sizes,
                                                                         .replyCells = replyCellServices(parts),
                                                                         .makeImagePage = parts.makeImagePage,
                                                                         .observeSettings = parts.observeSettings});
    *transcriptSlot = transcript;
    // Runs after the slot is filled but before the container receives the controller.
    if (parts.transcriptMade) parts.transcriptMade(transcript);
    return transcript;
  };
  // The slot is read when the toolbar is made, not now. If it were still empty, the toolbar would
  // get no scroll model and no at-bottom value to follow.
  screen.makeToolbar = [parts, transcriptSlot] { return makeToolbar(parts, *transcriptSlot); };
  // The panel's maker and addWindow are set together or not at all, so a panel window is not
  // offered without a way to add it.
  if (parts.addWindow) {
    input::ToolbarSupplementaryWindowDependencies panel;
    panel.panel = {.toolbar = parts.toolbar, .composer = parts.composer, .loop = parts.loop};
    panel.textSize = parts.textSize;
    panel.sceneDidBecomeActive = parts.sceneDidBecomeActive;
    panel.sceneWillResignActive = parts.sceneWillResignActive;
    screen.makeToolbarSupplementaryWindow = [panel](ui::Window& beside) -> std::shared_ptr<ui::Window> {
      return input::ToolbarSupplementaryWindow::createBeside(beside, panel);
    };
    screen.addWindow = parts.addWindow;
  }
}

}  // namespace

std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts) {
  // These parts are dereferenced further on without checks. The others may be absent, and are
  // given a default or tested where they are used. Unlike an assert, this stops the program in
  // every build.
  if (!parts.loop || !parts.chat || !parts.composer || !parts.toolbar || !parts.session || !parts.main) {
    std::fprintf(stderr, "zorb: the chat screen was made without its loop, models or session\n");
    std::abort();
  }
  // Both defaults must be in place before the lambdas below copy the parts. Copies taken
  // afterwards share one sizes object; filled in later, the default would not reach them.
  if (!parts.sizes) parts.sizes = std::make_shared<conversation::ToolbarSizes>();
  // With no gate function every gate reads as closed, and code further on can call checkGate
  // without testing it.
  if (!parts.checkGate) parts.checkGate = [](const std::string&) { return false; };
  // The view model factory returns the chat passed in, so asking again gives the same object and
  // not a new conversation model.
  conversation::ContentViewController::Dependencies d{
      .loop = *parts.loop, .mainViewModel = parts.main, .makeChatViewModel = [chat = parts.chat] { return chat; }};
  d.makeContentParts = [parts](conversation::ContentViewController&) {
    conversation::screen::ContentViewParts content{.loop = *parts.loop, .session = parts.session};
    content.checkGate = parts.checkGate;
    content.textSize = parts.textSize;
    return content;
  };
  // Captured by value because the callback runs after this function's own parts may be gone; the
  // reference that completeChatScreen takes is to the lambda's copy.
  d.completeChatScreen = [parts](conversation::ChatViewController::Dependencies& screen) {
    completeChatScreen(parts, screen);
  };
  return std::make_shared<conversation::ContentViewController>(std::move(d));
}

}  // namespace zorb::tools
