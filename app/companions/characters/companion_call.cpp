/*
 * Wires up a call's companion objects and forwards the voice session's requests to them.
 * Construction follows the dependencies: animation, model, session adapter, games, then the
 * controller that uses them all. Starting the character opens the animation conversation before
 * the controller starts, and stopping goes the other way round. Microphone audio takes a separate
 * path, straight to the review controller.
 */
#include "app/companions/characters/companion_call.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

CompanionCall::CompanionCall(Dependencies deps, voice::VoiceManager& voice)
    : animation_(deps.model.animationConversationController), engine_(deps.model.engine), review_(deps.review),
      loop_(deps.model.loop) {
  // An animation controller brought by the model wins; otherwise one is built, which needs both
  // the engine and the loop. Without them animation_ stays null and the speech methods do nothing.
  if (!animation_ && engine_ && loop_) {
    AnimationModelsManager* models = deps.animationModels;
    if (!models) models = (ownModels_ = std::make_unique<AnimationModelsManager>()).get();
    ownInference_ = std::make_unique<AnimationInferenceController>(*loop_, *models);
    ownAnimation_ = std::make_unique<AnimationConversationController>(*loop_, *loop_, *engine_, *ownInference_, 1.0f);
    animation_ = ownAnimation_.get();
    // Written back before the dependencies move into the model, so that model and call drive the
    // same controller.
    deps.model.animationConversationController = animation_;
  }
  if (animation_ && loop_) pipeline_ = std::make_unique<CompanionSpeechAnimation>(*loop_, *animation_);
  model_ = std::make_unique<AvatarViewModel>(std::move(deps.model));
  session_ = std::make_unique<VoiceManagerSession>(voice);
  // Must come before the games and the controller are made, as both are given the session that
  // results from the wrapping.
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
  // The controller holds plain pointers to the model and the session, so it stops and goes first.
  // The remaining members die in reverse order of declaration, which takes the call's own
  // animation before the inference and models it was built on.
  controller_->stop();
  controller_.reset();
  pipeline_.reset();
  stopAnimationConversation();
  model_.reset();
}

void CompanionCall::startAnimationConversation() {
  ZORB_ASSERT_UI_THREAD();
  // The test makes repeated starts harmless; stopping has the matching one.
  if (animation_ && !animation_->hasConversationStarted()) animation_->startConversation();
}

void CompanionCall::stopAnimationConversation() {
  ZORB_ASSERT_UI_THREAD();
  if (animation_ && animation_->hasConversationStarted()) animation_->stopConversation();
}

void CompanionCall::startCharacter() {
  ZORB_ASSERT_UI_THREAD();
  startAnimationConversation();
  controller_->start();
}

void CompanionCall::stopCharacter() {
  ZORB_ASSERT_UI_THREAD();
  controller_->stop();
  stopAnimationConversation();
}

void CompanionCall::interruptSpeech() {
  ZORB_ASSERT_UI_THREAD();
  if (animation_) animation_->interruptSpeech(std::nullopt);
}

void CompanionCall::finishSpeech(const std::string& responseId) {
  ZORB_ASSERT_UI_THREAD();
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
  // Two zero bytes per 16-bit sample: 480 frames give 960 bytes, 20 ms at 24 kHz.
  const std::vector<std::uint8_t> silence(count * 2, 0);
  review_->appendMicrophoneAudio(silence);
}

namespace {

// Takes its arguments by value, so `done` lives in the coroutine after enterShareMode has
// returned. It receives nullopt on success.
runtime::Task<void> openReview(AnimationReviewController* review,
                               std::function<void(std::optional<std::string> error)> done) {
  Result<void> opened = co_await review->prepareReview();
  if (done) done(opened ? std::nullopt : std::optional<std::string>(opened.error().message()));
}

}  // namespace

// `done` is called before returning when there is no recorder or loop, and otherwise from the
// spawned task once the review has been prepared.
void CompanionCall::enterShareMode(std::function<void(std::optional<std::string> error)> done) {
  ZORB_ASSERT_UI_THREAD();
  if (!review_ || !loop_) {
    if (done) done(std::string("clip recording is not available"));
    return;
  }
  opening_ = runtime::spawn(*loop_, openReview(review_, std::move(done)));
}

}  // namespace zorb::companions
