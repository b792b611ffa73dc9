#include "app/companions/characters/companion_call.h"

#include <utility>

namespace zorb::companions {

CompanionCall::CompanionCall(Dependencies deps, voice::VoiceManager& voice)
    : animation_(deps.model.animationConversationController), engine_(deps.model.engine) {
  model_ = std::make_unique<AvatarViewModel>(std::move(deps.model));
  session_ = std::make_unique<VoiceManagerSession>(voice);
  if (deps.wrapSession) session_ = deps.wrapSession(std::move(session_));
  auto channel = std::make_shared<GameEventChannel>();
  auto transcript = std::make_shared<MessagesStore>();
  CharacterGames games = deps.makeGames ? deps.makeGames(*model_, channel, transcript, *session_) : CharacterGames{};
  CharacterController::Dependencies controller = std::move(deps.controller);
  controller.messagesStore = transcript;
  controller.avatarViewModel = model_.get();
  controller.voice = session_.get();
  controller_ = std::make_unique<CharacterController>(std::move(controller), std::move(games), std::move(channel));
}

CompanionCall::~CompanionCall() {
  controller_->stop();
  controller_.reset();
}

void CompanionCall::interruptSpeech() {
  if (animation_) animation_->interruptSpeech(std::nullopt);
}

void CompanionCall::finishSpeech(const std::string& responseId) {
  if (animation_) animation_->finishSpeech(responseId);
}

bool CompanionCall::isEngineViewReady() const { return engine_ && engine_->isUnityViewReady(); }

void CompanionCall::enterShareMode(std::function<void(std::optional<std::string> error)> done) {
  if (done) done(std::string("clip recording is not available"));
}

}  // namespace zorb::companions
