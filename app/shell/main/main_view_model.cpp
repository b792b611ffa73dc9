/*
 * Builds the shared model of the main screen and connects its parts to the store, the window model
 * and the user's settings. Creation runs in a fixed order: construct, bind the context to the
 * owning pointer, then subscribe, because weak pointers to the model work only once a shared
 * pointer owns it. After that, control arrives through the subscriptions: a sink passes the event
 * on to the part that handles it or sends a value on a shared subject. The subscriptions are kept
 * in one set that belongs to the model.
 */
#include "app/shell/main/main_view_model.h"

#include <chrono>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::shell {

using appui::SidebarLayout;

namespace {
constexpr auto kSelectionThrottle = std::chrono::milliseconds(100);
}  // namespace

// The constructor is private, so the object is made with new and not make_shared. A subscribe()
// moved into the constructor would get an empty weak pointer, and the sinks that lock it would
// then do nothing.
std::shared_ptr<MainViewModel> MainViewModel::create(MainViewModelDependencies dependencies) {
  std::shared_ptr<MainViewModel> model(new MainViewModel(std::move(dependencies)));
  model->context_.bindOwner(model);
  model->subscribe();
  return model;
}

// Members are built in the order the header declares them, whatever the order here. Each part
// takes references to parts declared before it, so moving a declaration can hand a part an object
// that does not exist yet. voiceMode_ needs companionSessions_, which is built last; it therefore
// gets callbacks through this, and those must not run during construction.
MainViewModel::MainViewModel(MainViewModelDependencies dependencies)
    : context_(std::move(dependencies)),
      voiceChoices_(context_),
      ageGate_(context_),
      companionsSwitch_(context_),
      remoteValues_(context_),
      voiceMode_(
          context_, presentation_, voiceChoices_,
          {.sessionEnding = [this](bool isCompanion) { companionSessions_.reportCompanionSessionEnd(isCompanion); },
           .conversationCreated = [this](const std::string& id) { companionSessions_.nameCompanionConversation(id); }}),
      navigation_(context_, presentation_, voiceMode_, *sidebarsManager_),
      companionSessions_(context_, {presentation_, voiceMode_, navigation_, ageGate_, *sidebarsManager_}) {}

// Members go in reverse order of declaration: cancellables_ is declared last and so is dropped
// first, while the parts its sinks call still exist.
MainViewModel::~MainViewModel() = default;

// True only while voice mode is shown and a companion is selected. A companion's text chat with
// voice mode closed gives false, and so does voice mode without a companion.
void MainViewModel::updateCharacterPresented() {
  const bool companion = context_.selectedCompanionID().has_value();
  presentation_.isCharacterPresented().send(presentation_.isVoicePresented().value() && companion);
}

void MainViewModel::subscribe() {
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  const auto& deps = context_.deps();
  auto& loop = context_.loop();
  auto store = deps.conversationsManager;
  if (deps.viewModel) {
    cancellables_.push_back(deps.viewModel->featureFlagsUpdated.sink([weak](std::monostate) {
      if (auto self = weak.lock()) self->applyRemoteConfiguration();
    }));
    cancellables_.push_back(deps.viewModel->personalitiesUpdated.sink([weak](std::monostate) {
      if (auto self = weak.lock()) self->voiceChoices_.updatePersonalities();
    }));
  }
  if (store) {
    cancellables_.push_back(store->selectedConversationFromSidebarChanged().sink([weak](const models::Conversation& c) {
      if (auto self = weak.lock()) self->navigation_.handleSidebarConversationSelection(c);
    }));
    // Selection changes are throttled to one per 100 ms, so stepping quickly through conversations
    // does not update the remembered one at every step.
    cancellables_.push_back(store->list()
                                .selectedConversationLocalID()
                                .throttle(kSelectionThrottle, loop, true)
                                .sink([weak](const std::string& localID) {
                                  if (auto self = weak.lock()) self->navigation_.rememberSelectedConversation(localID);
                                }));
  }
  // Sending the layout that is already shown does not run the navigation's reaction again.
  cancellables_.push_back(sidebarsManager_->isSidebarShown.removeDuplicates().sink([weak](SidebarLayout layout) {
    if (auto self = weak.lock()) self->navigation_.handleSidebarLayoutChange(layout);
  }));
  if (store) {
    cancellables_.push_back(store->switchedToNewConversation()
                                .throttle(kSelectionThrottle, loop, true)
                                .sink([weak](const models::Conversation&) {
                                  if (auto self = weak.lock())
                                    self->sidebarsManager_->disableHorizontalPaging.send(false);
                                }));
  }
  // The names of the last voice and companion follow the stored choices.
  voiceChoices_.subscribe();
  if (store) {
    // Derived once both have a value: the store's first selection change.
    // Only that a change came is combined: the combination keeps its
    // inputs' latest values, which for the conversation would be a copy of
    // all its messages.
    cancellables_.push_back(
        runtime::combineLatest(runtime::Publisher<bool>(presentation_.isVoicePresented()),
                               store->list().selectedConversationChanged().map([](const models::Conversation&) { return true; }))
            .sink([weak](const std::tuple<bool, bool>&) {
              if (auto self = weak.lock()) self->updateCharacterPresented();
            }));
  }
  // A signed-in user who asked for it starts in voice mode.
  if (deps.isSignedIn && deps.isSignedIn() && deps.userManager && deps.userManager->get(chat::keys::openAppInVoiceMode)) {
    // Queued, so create() has finished its remaining subscriptions before voice mode starts.
    context_.async([this] { voiceMode_.startNewAudioConversation(voice::VoiceModeEntryPoint::appLaunch); });
  }
  if (auto users = deps.userManager) {
    // The year itself is ignored: the gate learns only that an answer came, and an empty one
    // counts too.
    cancellables_.push_back(users->didSetBirthYear.sink([weak](const std::optional<int>&) {
      if (auto self = weak.lock()) self->ageGate_.handleBirthYearSet();
    }));
  }
  companionSessions_.loadInitialResources();
  // Carries the paging flag over to the pager's state. Code that wants to lock or free the pager
  // sends on the sidebars manager, as the new-conversation sink above does.
  cancellables_.push_back(sidebarsManager_->disableHorizontalPaging.sink([weak](bool disabled) {
    if (auto self = weak.lock()) self->horizontalPagerManager_->isScrollDisabled = disabled;
  }));
  if (store) {
    // The id is copied into the queued work, since the reference passed to the sink may be gone
    // when that work runs.
    cancellables_.push_back(store->channels().companionConversationCreated().sink([this](const std::string& id) {
      // After the current main-loop work, as the store expects.
      context_.async([this, id] { voiceMode_.handleCreatedConversation(id); });
    }));
  }
}

}  // namespace zorb::shell
