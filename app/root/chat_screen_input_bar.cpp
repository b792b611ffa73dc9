/*
 * Sets up the environment the toolbar's input bars are drawn from, and draws the chat bar and the
 * companion bar over it. makeToolbarVoiceBars takes the voice session's environment and fills its
 * composer and toolbar entries from the chat's models, partly through subjects in ToolbarVoiceBars
 * that mirror those models. chatInputBar and companionInputBar then only read that environment, so
 * the bars must be made first and kept while either is on screen. The node makers stored in the
 * environment run later, when a bar asks for a piece, so they hold copies or weak references and
 * nothing from the setup call's stack.
 */
#include "app/root/chat_screen_toolbar.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/input_bar_sending.h"
#include "app/input/speech_button_model.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/text_to_speech_bar.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar_input_view.h"
#include "app/root/voice_mode.h"
#include "app/session/zorb_model.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_chat_input_view.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

namespace {

using namespace ui::nodes;

// Missing credentials and credentials that aren't authed are two different kinds: the first gives
// none, the second authless.
input::CredentialsKind credentialsKind(const std::optional<session::Credentials>& credentials) {
  if (!credentials) return input::CredentialsKind::none;
  return credentials->isAuthed() ? input::CredentialsKind::authed : input::CredentialsKind::authless;
}

// The chat's input bar, main or companion, with the model picker and the
// add menu over the chat's toolbar.
ui::Node composer(const ChatScreenParts& parts, const std::shared_ptr<input::InputBarSending>& sending,
                  input::CredentialsKind credentials, bool companion,
                  std::optional<std::string> companionName = std::nullopt, ui::Binding<bool> focused = {}) {
  // The credentials kind and the temporary-chat flag go in as plain values, so the bar shows them
  // as they were when this node was built. Dictation is offered exactly when there is a microphone
  // model.
  input::ToolbarInputViewConfig c{.composer = parts.composer,
                                  .sending = sending,
                                  .mic = parts.inputBars.mic,
                                  .variant = companion ? input::InputBarVariant::companion : input::InputBarVariant::main,
                                  .credentials = credentials,
                                  .gate = parts.checkGate,
                                  .enableDictation = parts.inputBars.mic != nullptr,
                                  .voiceModeEntryEnabled = true,
                                  .isTemporaryChat = parts.chat->chatConversationManager().isTemporaryChat.value(),
                                  .companionName = std::move(companionName),
                                  .focused = std::move(focused),
                                  .toolbar = parts.toolbar};
  c.modelSelector = modelSelectorEnvironment(parts);
  return input::ToolbarInputView(std::move(c));
}

// The typeahead suggestions for the composer's text; a chosen one is sent
// as the next message.
ui::Node typeaheadsRow(const ChatScreenParts& parts, const models::Typeaheads& typeaheads) {
  // The send closure can run long after this call, when the parts reference is no longer good, so
  // it takes what it needs by value. The chat view model is held weakly: a row still around
  // doesn't keep it alive, and a tap after it is gone does nothing.
  std::weak_ptr<chat::ChatViewModel> weakChat = parts.chat;
  runtime::MainLoop* loop = parts.loop;
  auto event = parts.event;
  input::TypeaheadsViewConfig config{.typeaheads = typeaheads,
                                     .composer = parts.composer,
                                     .send = [weakChat, loop](models::Composition composition) {
                                       auto chat = weakChat.lock();
                                       if (!chat) return;
                                       // A suggestion goes straight to the chat view model, not
                                       // through the InputBarSending the composers use. The signal
                                       // goes out before the task is spawned, so its followers
                                       // hear of the message ahead of the sending itself.
                                       chat->willSendComposition().send({});
                                       runtime::spawnDetached(*loop, chat->sendComposition(std::move(composition), true));
                                     },
                                     .config = parts.toolbar->typeaheadsManager
                                                   ? parts.toolbar->typeaheadsManager->typeaheadsConfig()
                                                   : std::optional<models::TypeaheadsConfig>(),
                                     .log = parts.log};
  // The app's event hook takes a name only, so the properties and trackers are dropped here.
  config.logEvent = [event](const std::string& name, const telemetry::AnalyticsProperties&, const telemetry::Trackers&) {
    if (event) event(name);
  };
  config.enableImproveModel = parts.inputBars.enableImproveModel;
  return input::TypeaheadsView(std::move(config));
}

}  // namespace

// Used for the model picker of both bars. Sign-in is worked out at each call, not when the
// environment is made, so a later sign-in or sign-out is seen without making it again.
input::ModelSelectorEnvironment modelSelectorEnvironment(const ChatScreenParts& parts) {
  std::weak_ptr<session::ZorbModel> session = parts.session;
  return input::ModelSelectorEnvironment{
      .userManager = parts.users,
      .selection = parts.inputBars.modelSelection,
      .toolbar = parts.toolbar,
      .composer = parts.composer,
      .gate = parts.checkGate,
      .closeAudioMode = parts.inputBars.closeAudioMode,
      .isSignedIn =
          [session] {
            // Signed in takes a live session, credentials and those being authed; authless
            // credentials answer false, as a session that is gone does.
            auto s = session.lock();
            const auto credentials = s ? s->credentials.value() : std::nullopt;
            return credentials && credentials->isAuthed();
          },
      .logEvent = [event = parts.event](const std::string& name, const telemetry::AnalyticsProperties&,
                                        const telemetry::Trackers&) {
        if (event) event(name);
      }};
}

// Of the models used here only the microphone may be missing; the voice session, composer, toolbar
// with its read-aloud manager, chat and session are dereferenced at once. The environment receives
// addresses inside the returned bars, the toolbar model, the composer and the chat, so all of
// these must outlive its readers.
std::shared_ptr<ToolbarVoiceBars> makeToolbarVoiceBars(const ChatScreenParts& parts,
                                                       const std::shared_ptr<input::InputBarSending>& sending,
                                                       const std::shared_ptr<input::InputBarSending>& companionSending) {
  auto bars = std::make_shared<ToolbarVoiceBars>();
  bars->env = parts.inputBars.voice->environment();
  voice::VoiceScreenEnvironment& e = *bars->env;
  // The sinks below capture this plain pointer because the bars own the subscriptions: a shared
  // pointer in them would be a cycle that keeps the bars alive for good.
  ToolbarVoiceBars* b = bars.get();
  input::CompositionManager& composition = *parts.composer;
  auto& field = composition.resizableTextFieldModel();

  // The toolbar's touch regions and measured bar size.
  e.toolbar.allowHitTest = &parts.toolbar->toolbarAllowHitTest;
  e.toolbar.voiceChatInputSize = &parts.toolbar->toolbarVoiceChatInputSize;
  // Reading and writing go to the same subject, so a size a bar reports is the one the toolbar
  // model's followers get.
  e.toolbar.voiceChatInputSizeSink = &parts.toolbar->toolbarVoiceChatInputSize;

  // The composer, its microphone, the chat's store and the session.
  if (parts.inputBars.mic) {
    // The comparison lets only changes through: with the mirror at false, a source giving true,
    // true, false sends one true and one false. Most mirrors below do the same.
    b->subscriptions.push_back(parts.inputBars.mic->transcribing().sink([b](bool on) {
      if (b->transcribing.value() != on) b->transcribing.send(on);
    }));
  }
  // Set with or without a microphone; without one the subject keeps its starting value.
  e.composer.isTranscribing = &b->transcribing;
  e.composer.isTemporaryChat = &parts.chat->chatConversationManager().isTemporaryChat;
  e.composer.typeaheads = &composition.typeaheads();
  e.composer.composerText = &field.currentText;
  std::weak_ptr<input::CompositionManager> weakComposer = parts.composer;
  // Blank text counts as empty, an attachment never does: " \n" alone is empty, " \n" with one
  // picture is not. A composer that is gone counts as empty too.
  e.composer.compositionIsEmpty = [weakComposer] {
    auto c = weakComposer.lock();
    if (!c) return true;
    const auto& text = c->composition().text;
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    return blank && c->composition().attachments.empty();
  };
  e.composer.composerBecomeFirstResponder = [weakComposer](bool take) {
    if (auto c = weakComposer.lock()) c->resizableTextFieldModel().becomeFirstResponder.send(take);
  };
  e.composer.resignComposer = [weakComposer] {
    if (auto c = weakComposer.lock()) c->resizableTextFieldModel().becomeFirstResponder.send(false);
  };
  chat::ConversationsManager& store = *parts.chat->conversationsManager();
  b->subscriptions.push_back(store.list().selectedConversationLocalID().sink([b](const std::string& id) {
    if (b->selected.value() != id) b->selected.send(id);
  }));
  e.composer.selectedConversationLocalID = &b->selected;
  // Sent at each report without comparing, so a follower can get the same answer twice in a row.
  b->subscriptions.push_back(store.list().selectedConversationChanged().sink(
      [b](const models::Conversation& conversation) { b->selectedIsEmpty.send(conversation.messages.empty()); }));
  e.composer.selectedConversationIsEmpty = runtime::Publisher<bool>(b->selectedIsEmpty);
  // The lists are compared whole, order included: the same ids in another order are sent again.
  b->subscriptions.push_back(store.tasks().generatingConversationLocalIDs().sink([b](const std::vector<std::string>& ids) {
    if (b->generating.value() != ids) b->generating.send(ids);
  }));
  e.composer.generatingConversationLocalIDs = &b->generating;
  // Compared after reduction to a kind, so new credentials of the same kind send nothing.
  b->subscriptions.push_back(parts.session->credentials.sink([b](const std::optional<session::Credentials>& c) {
    if (b->credentials.value() != credentialsKind(c)) b->credentials.send(credentialsKind(c));
  }));
  e.composer.credentials = &b->credentials;

  // The read-aloud bar, open while the toolbar's player is.
  auto readAloud = parts.toolbar->textToSpeechManager;
  b->subscriptions.push_back(readAloud->currentPlayer.sink([b](const std::shared_ptr<input::TextToSpeechPlayer>& player) {
    // The previous player's subscription ends before anything else; otherwise an old player
    // closing could shut the bar of the one that replaced it.
    b->playerOpen.cancel();
    if (!player) {
      if (b->ttsOpen.value()) b->ttsOpen.send(false);
      return;
    }
    b->playerOpen = player->isOpen.sink([b](bool open) {
      if (b->ttsOpen.value() != open) b->ttsOpen.send(open);
    });
  }));
  e.composer.textToSpeechIsOpen = &b->ttsOpen;
  e.toolbar.textToSpeechBar = [readAloud]() -> ui::Node {
    // The player is looked up each time the bar is made, so a replaced player needs a new node.
    auto player = readAloud->currentPlayer.value();
    if (!player) return EmptyNode();
    return input::TextToSpeechBar(player, readAloud).padding(ui::Edge::horizontal, 12);
  };

  // The toolbar's own pieces.
  e.toolbar.chatComposer = [parts, sending](input::CredentialsKind credentials) {
    // The parts are captured by value, so this maker keeps the chat's models alive as long as the
    // environment keeps the maker. The main bar passes no companion name and no focus binding.
    return composer(parts, sending, credentials, false);
  };
  // The companion bar names the selected companion in its placeholder and
  // follows the selection itself: a chat opened on the companions page
  // changes nothing else the bar around it follows.
  e.toolbar.companionComposer = [parts, sending = companionSending](input::CredentialsKind credentials,
                                                                    ui::Binding<bool> focused) {
    const auto& list = parts.chat->conversationsManager()->list();
    runtime::Publisher<std::optional<std::string>> selected(list.selectedCompanionID());
    return Component([parts, sending, credentials, focused, selected,
                      now = list.selectedCompanionID().value()](ui::BuildContext& ctx) {
      auto companionID = ctx.state<std::optional<std::string>>(now);
      std::optional<std::string> name;
      // Without a selection or a name lookup the bar gets no name. The id "none" is looked up like
      // any other; only the focus step below treats it apart.
      if (companionID.get() && parts.inputBars.companionName) name = parts.inputBars.companionName(*companionID.get());
      // A companion chat opened while the bar shows (from the grid, say)
      // gives this field the keyboard, as its appearance with a companion
      // selected does: else the chat bar's field, off screen, keeps it.
      auto follow = [companionID, focused](const std::optional<std::string>& id) {
        // A repeated id stops here, so hearing the current selection again doesn't take the
        // keyboard. Going from "a" to "b" stores "b" and asks for focus; going from "b" to "none"
        // or to no id stores the change and leaves focus alone.
        if (companionID.get() == id) return;
        companionID.set(id);
        if (id && *id != "none" && focused) focused.set(true);
      };
      return composer(parts, sending, credentials, true, std::move(name), focused)
          .onReceive(voice::followPublisher<std::optional<std::string>>(selected, follow));
    });
  };
  auto config = parts.dynamicConfig;
  // The presets reach the app as its own controls do: "Talk to" starts
  // voice mode as the voice button does, through the bars' environment
  // (held weakly: the environment keeps this maker), and the tap's event
  // goes to the app's analytics with its properties.
  std::weak_ptr<voice::VoiceScreenEnvironment> weakEnv = bars->env;
  e.toolbar.presetsView = [parts, config, weakEnv] {
    std::weak_ptr<conversation::MainScreenState> main = parts.main;
    input::PresetsEnvironment presets{
        .composer = parts.composer,
        .toolbar = parts.toolbar,
        .gate = parts.checkGate,
        .dynamicConfig = [config](const std::string& name) { return config ? config(name) : foundation::Json(); },
        .log = parts.log,
        .logEvent =
            [weakEnv](const std::string& name, const telemetry::AnalyticsProperties& properties,
                      const telemetry::Trackers& trackers) {
              auto env = weakEnv.lock();
              if (env && env->logEvent) env->logEvent(name, properties, trackers);
            },
        .startNewAudioConversation =
            [weakEnv] {
              // The action is read at the tap, so one put into the environment after this maker
              // was stored is still found. With the environment gone or no action set, the tap
              // does nothing.
              auto env = weakEnv.lock();
              if (env && env->mainScreen.startNewAudioConversation) env->mainScreen.startNewAudioConversation(voice::VoiceModeEntryPoint::inputbar);
            },
        .showCustomizeZorb =
            [main] {
              if (auto m = main.lock()) m->showCustomizeZorb.send(std::monostate{});
            },
        .showImagePage = parts.inputBars.showImagePage,
        .startCompanionCall = parts.inputBars.startCompanionCall,
        .companionSettings = parts.inputBars.presetCompanionSettings,
        .loop = parts.loop};
    return input::PresetsView(std::move(presets));
  };
  e.toolbar.typeaheadsView = [parts](const models::Typeaheads& typeaheads) { return typeaheadsRow(parts, typeaheads); };
  return bars;
}

// The flags are plain values, so the caller builds the bar again to show a change in the keyboard,
// presets or typeaheads.
ui::Node chatInputBar(const std::shared_ptr<ToolbarVoiceBars>& bars, bool keyboard, bool presets, bool typeaheads) {
  return voice::VoiceChatInputView(
      {.isKeyboardPresented = keyboard, .showPresets = presets, .showTypeaheads = typeaheads, .hitTestTag = ""}, bars->env);
}

// Both bars draw from one environment with a single size sink, so this one reports its size only
// while visible; a hidden bar would otherwise overwrite the size of the bar on screen. It never
// shows presets.
ui::Node companionInputBar(const std::shared_ptr<ToolbarVoiceBars>& bars, bool keyboard, bool typeaheads, bool visible) {
  return voice::CompanionCallInputView({.isKeyboardPresented = keyboard,
                                        .showPresets = false,
                                        .showTypeaheads = typeaheads,
                                        .hitTestTag = "Companion",
                                        .reportsSize = visible},
                                       bars->env);
}

}  // namespace zorb::root
