#include "app/shell/main/main_view_model.h"

#include <chrono>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/voice_transcript_mirror.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::shell {

using appui::SidebarLayout;

namespace {
constexpr auto kSelectionThrottle = std::chrono::milliseconds(100);
}  // namespace

std::shared_ptr<MainViewModel> MainViewModel::create(MainViewModelDependencies dependencies) {
  std::shared_ptr<MainViewModel> model(new MainViewModel(std::move(dependencies)));
  model->subscribe();
  return model;
}

MainViewModel::MainViewModel(MainViewModelDependencies dependencies) : deps_(std::move(dependencies)) {
  // Companions exist when the user has not switched them off (and the voice
  // session, once made, offers them).
  enableAvatars_.send(deps_.userManager && deps_.userManager->get(settings::enableCharacters));
}

MainViewModel::~MainViewModel() = default;

void MainViewModel::log(std::string_view line, telemetry::LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void MainViewModel::event(const std::string& name, const foundation::Json& properties) const {
  if (deps_.event) deps_.event(name, properties);
}

bool MainViewModel::gate(const std::string& name) const { return deps_.flags && deps_.flags->checkGate(name); }

voice::VoiceManager* MainViewModel::voiceManager() {
  deps_.loop->assertCurrent();
  if (!voice_ && deps_.voiceManager) voice_ = deps_.voiceManager();
  if (voice_ && !voiceSubscribed_) {
    voiceSubscribed_ = true;
    subscribeVoice(*voice_);
  }
  return voice_;
}

MainCompanions* MainViewModel::companions() const { return deps_.companions ? deps_.companions() : nullptr; }

void MainViewModel::setEnableAvatars(bool enabled) {
  deps_.loop->assertCurrent();
  if (enabled == enableAvatars_.value()) return;
  enableAvatars_.send(enabled);
  if (deps_.requestReload) deps_.requestReload();
}

std::optional<CompanionCharacter> MainViewModel::selectedCompanion() const {
  deps_.loop->assertCurrent();
  auto* companions = this->companions();
  if (!companions || !deps_.conversationsManager) return std::nullopt;
  const auto id = deps_.conversationsManager->list().selectedCompanionID().value();
  if (!id) return std::nullopt;
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == *id) return character;
  }
  return std::nullopt;
}

std::optional<models::VoiceModeConfig> MainViewModel::voiceModeConfig() const {
  if (!deps_.flags) return std::nullopt;
  auto value = foundation::orderedJson(deps_.flags->getDynamicConfig("voice_mode_config").value);
  if (value.is_discarded() || (value.is_object() && value.empty())) return std::nullopt;
  return models::VoiceModeConfig::fromDynamicConfig(value, [this](int, std::string_view line) {
    log(line, telemetry::LogLevel::warning);
  });
}

void MainViewModel::subscribe() {
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  auto& loop = *deps_.loop;
  auto store = deps_.conversationsManager;
  if (deps_.viewModel) {
    cancellables_.push_back(deps_.viewModel->featureFlagsUpdated.sink([weak](std::monostate) {
      if (auto self = weak.lock()) self->applyRemoteConfiguration();
    }));
    cancellables_.push_back(deps_.viewModel->personalitiesUpdated.sink([weak](std::monostate) {
      if (auto self = weak.lock()) self->updatePersonalities();
    }));
  }
  if (store) {
    cancellables_.push_back(store->selectedConversationFromSidebarChanged().sink([weak](const models::Conversation& c) {
      if (auto self = weak.lock()) self->handleSidebarConversationSelection(c);
    }));
    cancellables_.push_back(store->list().selectedConversationLocalID().throttle(kSelectionThrottle, loop, true).sink(
        [weak](const std::string& localID) {
          if (auto self = weak.lock()) self->rememberSelectedConversation(localID);
        }));
  }
  cancellables_.push_back(sidebarsManager->isSidebarShown.removeDuplicates().sink([weak](SidebarLayout layout) {
    if (auto self = weak.lock()) self->handleSidebarLayoutChange(layout);
  }));
  if (store) {
    cancellables_.push_back(
        store->switchedToNewConversation().throttle(kSelectionThrottle, loop, true).sink([weak](const models::Conversation&) {
          if (auto self = weak.lock()) self->sidebarsManager->disableHorizontalPaging.send(false);
        }));
  }
  // The names of the last voice and companion follow the stored choices.
  if (auto users = deps_.userManager) {
    auto& defaults = users->settings().store();
    cancellables_.push_back(defaults.observe(std::string(settings::voiceModeSelectedVoice.key), [weak, &loop](const auto&) {
      loop.async([weak] {
        if (auto self = weak.lock()) self->updatePreviousVoiceName();
      });
    }));
    cancellables_.push_back(defaults.observe(std::string(settings::selectedCharacter.key), [weak, &loop](const auto&) {
      loop.async([weak] {
        if (auto self = weak.lock()) self->updatePreviousAvatarName();
      });
    }));
    loop.async([weak] {
      if (auto self = weak.lock()) {
        self->updatePreviousVoiceName();
        self->updatePreviousAvatarName();
      }
    });
  }
  if (store) {
    // Derived once both have a value: the store's first selection change.
    cancellables_.push_back(runtime::combineLatest(runtime::Publisher<bool>(isVoicePresented),
                                                   runtime::Publisher<models::Conversation>(
                                                       store->list().selectedConversationChanged()))
                                .sink([weak](const std::tuple<bool, models::Conversation>&) {
                                  if (auto self = weak.lock()) self->updateCharacterPresented();
                                }));
  }
  // A signed-in user who asked for it starts in voice mode.
  if (deps_.isSignedIn && deps_.isSignedIn() && deps_.userManager &&
      deps_.userManager->get(settings::openAppInVoiceMode)) {
    loop.async([weak] {
      if (auto self = weak.lock()) self->startNewAudioConversation(voice::VoiceModeEntryPoint::appLaunch);
    });
  }
  if (auto users = deps_.userManager) {
    cancellables_.push_back(users->didSetBirthYear.sink([weak](const std::optional<int>&) {
      if (auto self = weak.lock()) self->handleBirthYearSet();
    }));
  }
  loadInitialResources();
  cancellables_.push_back(sidebarsManager->disableHorizontalPaging.sink([weak](bool disabled) {
    if (auto self = weak.lock()) self->horizontalPagerManager->isScrollDisabled = disabled;
  }));
  if (store) {
    cancellables_.push_back(store->channels().companionConversationCreated().sink([weak, &loop](const std::string& id) {
      // After the current main-loop work, as the store expects.
      loop.async([weak, id] {
        if (auto self = weak.lock()) self->handleCreatedConversation(id);
      });
    }));
  }
}

void MainViewModel::subscribeVoice(voice::VoiceManager& voice) {
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  voiceCancellables_.push_back(voice.messageChannels().createdConversationPublisher().sink([weak](
                                                                                               const std::string& id) {
    auto self = weak.lock();
    if (!self) return;
    self->loop().async([weak, id] {
      if (auto s = weak.lock()) s->handleCreatedConversation(id);
    });
  }));
  if (!deps_.conversationsManager) return;
  VoiceTranscriptMirrorDependencies m;
  m.loop = deps_.loop;
  m.conversationsManager = deps_.conversationsManager;
  m.voiceConversationID = [&voice] { return voice.conversationId(); };
  m.isVoicePresented = [weak] {
    auto self = weak.lock();
    return self && self->isVoicePresented.value();
  };
  m.selectedModel = [users = deps_.userManager]() -> std::optional<models::ZorbLanguageModel> {
    if (!users) return std::nullopt;
    return users->resolveSelectedModel();
  };
  m.sentUserMessage = deps_.sentUserMessage;
  mirror_ = std::make_unique<VoiceTranscriptMirror>(std::move(m));
  mirror_->subscribe(voice.messageChannels().sentUserMessagePublisher(),
                     voice.messageChannels().removeUserMessagePublisher(),
                     voice.messageChannels().receivedZorbMessagePublisher());
}

void MainViewModel::updatePersonalities() {
  auto config = voiceModeConfig();
  if (!config) {
    personalities.send({});
    allowCustomPrompt.send(false);
    log("Failed to load personalities from VoiceModeConfig", telemetry::LogLevel::info);
    return;
  }
  personalities.send(config->personalities);
  allowCustomPrompt.send(config->allowCustomPrompt);
}

void MainViewModel::updatePreviousVoiceName() {
  const auto config = voiceModeConfig();
  const std::string selected = deps_.userManager ? deps_.userManager->get(settings::voiceModeSelectedVoice) : "";
  std::optional<std::string> name;
  if (config) {
    for (const auto& voice : config->voices) {
      if (voice.name == selected) {
        name = voice.name;
        break;
      }
    }
  }
  previousVoiceName.send(name);
}

void MainViewModel::updatePreviousAvatarName() {
  auto* companions = this->companions();
  if (!companions) {
    previousAvatarName.send(std::nullopt);
    return;
  }
  MainViewModel* main = this;
  std::string id = "none";
  if (main && main->conversationsManager()) {
    id = main->conversationsManager()->list().selectedCompanionID().value().value_or("none");
  }
  std::optional<std::string> name;
  for (const auto& character : companions->characters()) {
    if (character.id == id) {
      name = character.name;
      break;
    }
  }
  previousAvatarName.send(name);
}

void MainViewModel::updateCharacterPresented() {
  const bool companion =
      deps_.conversationsManager && deps_.conversationsManager->list().selectedCompanionID().value().has_value();
  isCharacterPresented.send(isVoicePresented.value() && companion);
}

bool MainViewModel::isFriendConversation(const std::string& conversationID) const {
  if (!deps_.userManager) return false;
  for (const auto& friendConversation : deps_.userManager->get(settings::friendsConversations)) {
    if (friendConversation.conversationID == conversationID) return true;
  }
  return false;
}

// ---- Page and conversation reactions ----

void MainViewModel::handleSidebarConversationSelection(const models::Conversation& conversation) {
  deps_.loop->assertCurrent();
  auto* voice = voice_;
  if (voice && voice->isActiveSession() && conversation.conversationID != voice->conversationId()) {
    if (voice->conversationId() && isFriendConversation(*voice->conversationId())) {
      // A companion call does not move to another conversation: it ends.
      closeAudioMode(false);
    } else {
      std::weak_ptr<MainViewModel> weak = weak_from_this();
      loop().async([weak] {
        if (auto self = weak.lock()) self->startNewAudioConversation(voice::VoiceModeEntryPoint::changedConversation);
      });
    }
  }
  sidebarsManager->disableHorizontalPaging.send(false);
}

void MainViewModel::rememberSelectedConversation(const std::string& localID) {
  deps_.loop->assertCurrent();
  sidebarsManager->disableHorizontalPaging.send(false);
  if (deps_.isTemporaryChat && deps_.isTemporaryChat()) return;
  if (sidebarsManager->isSidebarShown.value() != SidebarLayout::none) return;
  if (!deps_.conversationsManager) return;
  auto conversation = deps_.conversationsManager->list().conversation(localID);
  if (!conversation) {
    setLastConversationId(std::nullopt);
    return;
  }
  // Companion conversations are never remembered.
  if (conversation->conversationID && !isFriendConversation(*conversation->conversationID)) {
    setLastConversationId(conversation->conversationID);
  }
}

std::optional<std::string> MainViewModel::lastConversationId() const {
  return deps_.userManager ? deps_.userManager->lastConversationId : std::nullopt;
}

void MainViewModel::setLastConversationId(std::optional<std::string> conversationID) {
  if (deps_.userManager) deps_.userManager->lastConversationId = std::move(conversationID);
}

void MainViewModel::handleSidebarLayoutChange(SidebarLayout layout) {
  deps_.loop->assertCurrent();
  if (layout == SidebarLayout::companions) return;
  if (sidebarsManager->overrideMainDetentID && layout != SidebarLayout::left) return;
  if (layout == SidebarLayout::left || layout == SidebarLayout::lumora) {
    if (isFullscreenModeEnabled.value()) {
      isFullscreenModeEnabled.send(false);
      sidebarsManager->disableHorizontalPaging.send(false);
    }
    return;
  }
  // Back on the chat page: restore the remembered conversation.
  auto store = deps_.conversationsManager;
  if (!store) return;
  // A conversation created on the chat page is remembered when the server
  // names it, after its selection was made.
  const std::optional<std::string> last = lastConversationId();
  if (last && *last == store->list().selectedConversationLocalID().value()) return;
  if (!last) {
    store->startNewConversation();
    return;
  }
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  std::string id = *last;
  deps_.loop->async([weak, id] {
    if (auto self = weak.lock()) runtime::spawnDetached(self->loop(), self->openConversation(id));
  });
}

runtime::Task<void> MainViewModel::openConversation(std::string conversationID) {
  deps_.loop->assertCurrent();
  co_await switchToConversation(std::move(conversationID), std::nullopt);
}

runtime::Task<void> MainViewModel::switchToConversation(std::string conversationID, std::optional<std::string>) {
  deps_.loop->assertCurrent();
  auto self = shared_from_this();
  auto store = deps_.conversationsManager;
  if (!store) co_return;
  const auto selected = store->list().selectedConversation();
  if (selected.conversationID && *selected.conversationID == conversationID) co_return;
  finishVoiceConversation(false);
  // A failed load is logged by the store; the selection stays.
  auto loaded = co_await store->loadConversation(conversationID);
  if (!loaded) co_return;
  // Selected and announced, as the store's own openings do: the transcript
  // and the other screens follow the announcement, not the selected id.
  if (auto listed = store->list().conversationWithServerID(conversationID)) {
    store->list().select(listed->localID);
    store->list().announceSelectedConversation(*listed);
  }
}

}  // namespace zorb::shell
