// MainViewModel: the app-wide model of the main screen, made once by the
// main screen and handed to every layer of it. It owns the managers those
// layers share (sidebars, pager state, the generated images of the chat)
// and the parts that hold the screen's state and run its flows, each a type
// of its own:
//   - presentation(): what is shown over the pages and the screens asked
//     for (MainPresentation);
//   - voiceMode(): the voice session, starting and closing voice mode
//     (MainVoiceMode), and voiceChoices(): the personalities and the names
//     of the last voice and companion (VoiceModeChoices);
//   - navigation(): the remembered conversation, the reactions to the
//     sidebar and the pages, opening a conversation (ConversationNavigation);
//   - companionSessions(): companion calls and chats, their end reports and
//     the companion resources (CompanionSessions), ageGate(): their birth-year
//     checks (CompanionAgeGate), companionsSwitch(): whether companions exist
//     (CompanionsSwitch);
//   - remoteValues(): the image screens' remote values (MainRemoteValues).
// It wires them to the store, the window model and the user's settings, and
// applies each remote update (what's new, the remote values, the companion
// resources and switch).
//
// Lives on the main loop. Subscriptions and delayed work hold it weakly; a
// running flow (a conversation switch, a companion start) holds it until it
// ends.
//
//   auto main = MainViewModel::create(dependencies);
//   main->voiceMode().startNewAudioConversation(voice::VoiceModeEntryPoint::topbar);
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/shell/main/companion_age_gate.h"
#include "app/shell/main/companion_sessions.h"
#include "app/shell/main/companions_switch.h"
#include "app/shell/main/conversation_navigation.h"
#include "app/shell/main/generated_content_manager.h"
#include "app/shell/main/main_context.h"
#include "app/shell/main/main_presentation.h"
#include "app/shell/main/main_remote_values.h"
#include "app/shell/main/main_view_model_dependencies.h"
#include "app/shell/main/main_voice_mode.h"
#include "app/shell/main/sidebars_manager.h"
#include "app/shell/main/voice_mode_choices.h"
#include "app/ui/horizontal_pager_manager.h"
#include "platform/runtime/cancellable.h"

namespace zorb::shell {

class MainViewModel : public std::enable_shared_from_this<MainViewModel> {
 public:
  static std::shared_ptr<MainViewModel> create(MainViewModelDependencies dependencies);
  ~MainViewModel();
  MainViewModel(const MainViewModel&) = delete;
  MainViewModel& operator=(const MainViewModel&) = delete;

  // ---- What the layers share ----
  runtime::MainLoop& loop() const { return context_.loop(); }
  const std::shared_ptr<chat::UserManager>& userManager() const { return context_.deps().userManager; }
  const std::shared_ptr<chat::ConversationsManager>& conversationsManager() const {
    return context_.deps().conversationsManager;
  }
  const std::shared_ptr<SidebarsManager>& sidebarsManager() const { return sidebarsManager_; }
  const std::shared_ptr<appui::HorizontalPagerManager>& horizontalPagerManager() const {
    return horizontalPagerManager_;
  }
  const std::shared_ptr<GeneratedContentManager>& generatedContentManager() const { return generatedContentManager_; }
  // The dependencies and their helpers (log, analytics, gates, the
  // companion objects).
  const MainContext& context() const { return context_; }

  // ---- The parts ----
  MainPresentation& presentation() { return presentation_; }
  MainVoiceMode& voiceMode() { return voiceMode_; }
  VoiceModeChoices& voiceChoices() { return voiceChoices_; }
  ConversationNavigation& navigation() { return navigation_; }
  CompanionSessions& companionSessions() { return companionSessions_; }
  CompanionAgeGate& ageGate() { return ageGate_; }
  CompanionsSwitch& companionsSwitch() { return companionsSwitch_; }
  MainRemoteValues& remoteValues() { return remoteValues_; }

 private:
  explicit MainViewModel(MainViewModelDependencies dependencies);
  void subscribe();
  // On each fresh set of feature values: what's new, the remote values, the
  // companion resources and the companions switch.
  void applyRemoteConfiguration();
  void checkWhatsNew();
  void updateCharacterPresented();

  MainContext context_;
  const std::shared_ptr<SidebarsManager> sidebarsManager_ = std::make_shared<SidebarsManager>();
  const std::shared_ptr<appui::HorizontalPagerManager> horizontalPagerManager_ =
      std::make_shared<appui::HorizontalPagerManager>();
  const std::shared_ptr<GeneratedContentManager> generatedContentManager_ = std::make_shared<GeneratedContentManager>();
  MainPresentation presentation_;
  VoiceModeChoices voiceChoices_;
  CompanionAgeGate ageGate_;
  CompanionsSwitch companionsSwitch_;
  MainRemoteValues remoteValues_;
  MainVoiceMode voiceMode_;
  ConversationNavigation navigation_;
  CompanionSessions companionSessions_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::shell
