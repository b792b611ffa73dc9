#include "app/companions/characters/companion_call.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zorb::companions {

CompanionCall::CompanionCall(Dependencies deps, voice::VoiceManager& voice)
    : animation_(deps.model.animationConversationController), engine_(deps.model.engine), review_(deps.review),
      loop_(deps.model.loop) {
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

void CompanionCall::recordUserAudio(const std::string& bytes) {
  if (!review_) return;
  review_->appendMicrophoneAudio(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void CompanionCall::recordSilentFrames(std::size_t count) {
  if (!review_ || count == 0) return;
  const std::vector<std::uint8_t> silence(count * 2, 0);
  review_->appendMicrophoneAudio(silence);
}

namespace {

runtime::Task<void> openReview(AnimationReviewController* review,
                               std::function<void(std::optional<std::string> error)> done) {
  Result<void> opened = co_await review->prepareReview();
  if (done) done(opened ? std::nullopt : std::optional<std::string>(opened.error().message()));
}

}  // namespace

void CompanionCall::enterShareMode(std::function<void(std::optional<std::string> error)> done) {
  if (!review_ || !loop_) {
    if (done) done(std::string("clip recording is not available"));
    return;
  }
  opening_ = runtime::spawn(*loop_, openReview(review_, std::move(done)));
}

}  // namespace zorb::companions
