// What the app program's main screen keeps alive beside its view model (the
// chat's view model, composer and toolbar model, and voice mode over the
// chat), and the makers of the main screen's parts over them: the view
// model, voice mode and the toolbar model, the main view controller, its
// settings and developer sheets and its chat screen, for the main screen's
// assembly.
//
// Runs on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/chat_view_model_host.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "app/root/dictation.h"
#include "app/root/app_main_screen.h"

namespace zorb::sidebar {
class SidebarController;
}
namespace zorb::shell::tasks {
class TasksManager;
}  // namespace zorb::shell::tasks
namespace zorb::ui {
class MainLoopTimeline;
}  // namespace zorb::ui
namespace zorb::markdown {
struct MainScreenReading;
}  // namespace zorb::markdown

namespace zorb::chat {
class AssetsManager;
class ChatViewModel;
class ConversationsManager;
struct ModelSelection;
class UserManager;
struct UserStateSource;
}  // namespace zorb::chat
namespace zorb::input {
class CompositionManager;
class SpeechButtonModel;
class ToolbarViewModel;
}  // namespace zorb::input
namespace zorb::shell {
class MainViewController;
class MainViewModel;
}  // namespace zorb::shell

namespace zorb::root {

class AppAttachmentSources;
class AppCompanionCalls;
class AppVoiceMode;
class AppWhatsNewSheets;

// The chat view model's host in the app program: its log lines and events
// go where the app's own go; a send's attachments are the app's attachment
// store's (`assets`, held weakly).
class AppChatHost final : public chat::ChatViewModelHost {
 public:
  // `chat`, held weakly (it owns this host), gives the conversation store
  // and the companion calls once they are made.
  AppChatHost(AppMainScreenParts parts, std::weak_ptr<chat::AssetsManager> assets, std::weak_ptr<ChatParts> chat)
      : parts_(std::move(parts)), assets_(std::move(assets)), chat_(std::move(chat)) {}
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (parts_.log) parts_.log(line, level);
  }
  void logEvent(const std::string& name, const foundation::Json& properties,
                const telemetry::Trackers& trackers) override {
    if (parts_.trackedEvent) {
      parts_.trackedEvent(name, properties, trackers);
    } else if (parts_.event) {
      parts_.event(name, properties);
    }
  }
  bool checkGate(const std::string& gate) override { return parts_.checkGate && parts_.checkGate(gate); }
  // The flag client's parameter stores.
  std::optional<foundation::Json> parameter(const std::string& store, const std::string& key) override;
  // The analytics logger's input time and token timers.
  void logInputTime(std::optional<bool> showingTypeaheads) override;
  void turnSent() override;
  // The environment's assets server, which streamed videos' paths are on.
  std::string assetsServer() override;
  // The conversation store's selected companion, and its character when
  // the companion calls have it loaded.
  bool mainStoreHasSelectedCompanion() override;
  std::optional<std::string> selectedCompanionCharacterID() override;
  // The store's personality text for a request (a companion's prompt, else
  // the personality the user chose when customizing is on).
  std::string customPersonalityForRequest() override;
  runtime::Task<Result<std::vector<std::string>>> fileAttachmentIDs(
      std::vector<models::MessageAttachment> attachments) override;
  std::optional<chat::AttachmentAsset> assetWithRemoteID(const std::string& fileID) override;
  void addAttachments(const std::vector<models::MessageAttachment>& attachments) override;
  void cancelLocalLoadingTasks() override;

 private:
  chat::ConversationsManager* store() const;

  AppMainScreenParts parts_;
  std::weak_ptr<chat::AssetsManager> assets_;
  std::weak_ptr<ChatParts> chat_;
};

// What the main screen keeps alive beside its view model.
struct ChatParts {
  // Gives up the attachment store's process-wide place when it holds it.
  ~ChatParts();

  // The app's attachment store (the composer's chips and uploads, the sent
  // messages' attachments), and the composer's attachment sources over the
  // toolbar model: the add menu's rows and the document picker.
  std::shared_ptr<chat::AssetsManager> assets;
  std::shared_ptr<AppAttachmentSources> attachmentSources;
  std::unique_ptr<AppChatHost> host;
  std::shared_ptr<chat::ChatViewModel> chat;
  // A new chat view model beside `chat`, for a conversation shared by link;
  // none once these parts are gone.
  std::function<std::shared_ptr<chat::ChatViewModel>()> makePrivateChat;
  // The chat's composer and toolbar model, which the toolbar draws.
  std::shared_ptr<input::CompositionManager> composer;
  // Whether the composer's text view has the keyboard, which its focus follows.
  std::shared_ptr<runtime::CurrentValueSubject<bool>> composerKeyboard =
      std::make_shared<runtime::CurrentValueSubject<bool>>(false);
  std::shared_ptr<input::ToolbarViewModel> toolbarModel;
  std::shared_ptr<chat::UserStateSource> users;
  // The main view model once made (it owns these parts).
  std::weak_ptr<shell::MainViewModel> main;
  std::shared_ptr<conversation::MainScreenState> conversationMain = std::make_shared<conversation::MainScreenState>();
  std::shared_ptr<conversation::ToolbarSizes> toolbar = std::make_shared<conversation::ToolbarSizes>();
  runtime::Cancellable barHeight;
  // The main screen's values the chat screen's own model mirrors.
  runtime::CancellableSet mirrored;
  // The companion calls, for the companions page; voice mode may talk
  // through their voice session, so they go after it.
  std::shared_ptr<AppCompanionCalls> companionCalls;
  // Voice mode: its session and its layer over the chat.
  std::shared_ptr<AppVoiceMode> voice;
  // The composer's microphone button and its capture.
  AppDictation dictation;
  // The model picker's stored choice and lists, kept in step with the
  // user's settings.
  std::shared_ptr<chat::ModelSelection> modelSelection;
  // The announcements the main view model chooses, read and presented.
  std::shared_ptr<AppWhatsNewSheets> whatsNew;
  // The scheduled tasks: the sidebar's Tasks row and a reply's task card
  // ask it to show the tasks screen, which the chat's content presents.
  std::shared_ptr<shell::tasks::TasksManager> tasks;
  // What a reply's task card reaches (the reply views' model and its small
  // tasks manager), forwarding to `tasks`; the card's delayed editor step
  // runs on `replyTimeline`.
  std::shared_ptr<ui::MainLoopTimeline> replyTimeline;
  std::shared_ptr<markdown::MainScreenReading> replyMain;
  // The main screen's sidebar, once made, which the chat page's sidebar
  // sheet also shows.
  std::weak_ptr<sidebar::SidebarController> sidebar;
};

// The main view model over a conversation store of the session, with the
// chat's view model, composer and toolbar model, the companion calls and
// voice mode kept in `chatParts`.
std::shared_ptr<shell::MainViewModel> makeAppMainViewModel(const AppMainScreenParts& parts,
                                                           const std::shared_ptr<ChatParts>& chatParts,
                                                           const std::shared_ptr<session::ZorbModel>& session,
                                                           const std::shared_ptr<AppCompanionCalls>& companionCalls);

// The app's voice mode over the main screen's subjects and the user's
// settings; its realtime address comes from the "voice_mode_config" flag.
std::shared_ptr<AppVoiceMode> makeVoiceMode(const AppMainScreenParts& parts, const std::shared_ptr<session::ZorbModel>& session,
                                            const std::shared_ptr<shell::MainViewModel>& main,
                                            const std::shared_ptr<chat::ConversationsManager>& store,
                                            const std::shared_ptr<AppCompanionCalls>& companionCalls);

// The chat's toolbar model with its read-aloud manager and its typeahead
// manager, both over the session's current backend.
std::shared_ptr<input::ToolbarViewModel> makeToolbarModel(const AppMainScreenParts& parts,
                                                          const std::shared_ptr<session::ZorbModel>& session,
                                                          const std::shared_ptr<chat::UserManager>& users);

// The main view controller over `model`: the chat screen, the top bar over
// it and its drop-down panel, the sidebar (whose buttons present the
// settings and developer sheets) and the birth-year sheet. `screenHolder`
// names the screen once it is made.
std::shared_ptr<shell::MainViewController> makeAppMainViewController(
    const AppMainScreenParts& parts, const std::shared_ptr<ChatParts>& chatParts,
    const std::shared_ptr<session::ZorbModel>& session,
    const std::shared_ptr<std::weak_ptr<shell::MainScreenController>>& screenHolder,
    std::shared_ptr<shell::MainViewModel> model);

// The settings sheet over the main screen, its pages filled from the app's
// session, user manager, flags and the main screen's hooks.
void presentSettingsSheet(const AppMainScreenParts& parts, std::shared_ptr<session::ZorbModel> session,
                          std::shared_ptr<shell::MainScreenController> screen);

// The developer sheet over the main screen, editing the process's
// environment; its export goes through the share sheet.
void presentDebugSheet(std::shared_ptr<shell::ZorbEnvironment> environment, std::shared_ptr<shell::MainScreenController> screen);

// The main view controller's chat screen over `main`: the transcript, the
// image feed page, the companions page, the camera popover and the
// toolbar, under voice mode's layer.
std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<shell::MainViewModel>&)> chatContentMaker(
    const AppMainScreenParts& parts, const std::shared_ptr<ChatParts>& chatParts,
    const std::shared_ptr<session::ZorbModel>& session, const std::shared_ptr<shell::MainViewModel>& main);

}  // namespace zorb::root
