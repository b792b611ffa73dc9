/*
 * Decides whether companions are available, creates them once and connects their speech animation
 * to the audio. A flag update records that it happened and then runs the same check as the
 * constructor. Capture mode ends the voice session first and enters share mode in a posted step;
 * the transcript is built anew from the conversation on each call.
 */
#include "app/voice/session/voice_companion_link.h"

#include <utility>

#include "app/voice/session/voice_audio.h"
#include "app/voice/session/voice_conversation.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

VoiceCompanionLink::VoiceCompanionLink(VoiceSessionContext& context, VoiceAudio& audio,
                                       const VoiceConversation& conversation, Hooks hooks)
    : context_(context), audio_(audio), conversation_(conversation), hooks_(std::move(hooks)) {
  configureAvatars();
  if (const auto& updated = context_.services().featureFlagsUpdated) {
    updated->sink([this](const std::monostate&) {
      // The update must be recorded before configureAvatars, which reads it through
      // hasFirstConfigurationUpdate.
      if (auto* defaults = context_.defaults()) {
        defaults->set("HasFirstConfigurationUpdate", true);
      } else {
        firstConfigurationUpdate_ = true;
      }
      configureAvatars();
    }).store(cancellables_);
  }
}

VoiceCompanionLink::~VoiceCompanionLink() { cancellables_.clear(); }

bool VoiceCompanionLink::hasFirstConfigurationUpdate() const {
  context_.loop().assertCurrent();
  const auto* defaults = context_.defaults();
  return defaults ? defaults->boolValue("HasFirstConfigurationUpdate") : firstConfigurationUpdate_;
}

void VoiceCompanionLink::configureAvatars() {
  context_.loop().assertCurrent();
  // Before the first flag update since install companions count as available.
  const bool available = context_.gate("ios_avatars_enabled") || !hasFirstConfigurationUpdate();
  const auto& make = context_.services().makeCompanions;
  // Companions once made are kept: with the gate off, the first update turns available to false
  // and the status follows, but companions_ stays. A make that returned null is tried again on the
  // next call while available holds.
  if (available && !companions_ && make) {
    companions_ = make();
    if (companions_) audio_.setSpeechAnimation(companions_->speechAnimation());
  }
  context_.status().enableAvatars().send(available);
}

void VoiceCompanionLink::switchToCaptureMode() {
  context_.loop().assertCurrent();
  if (!companions_) {
    context_.log("Trying to switch to capture mode but ReviewController is nil", LogLevel::warning);
    return;
  }
  if (companions_->isInShareMode() || !companions_->isEngineViewReady()) {
    context_.log("Failed to start capture mode: ReviewController cannot start", LogLevel::error);
    return;
  }
  // The assistant's turn is interrupted before the session it belongs to ends.
  if (hooks_.interruptAssistantTurn) hooks_.interruptAssistantTurn();
  companions_->setSkipNextIntro(true);
  if (hooks_.endSession) hooks_.endSession();
  // Both the posted step and its completion test alive, because each can run after this object is
  // gone.
  context_.loop().async([this, alive = context_.alive()] {
    if (!*alive || !companions_) return;
    companions_->enterShareMode([this, alive](std::optional<std::string> error) {
      if (!*alive) return;
      if (error) {
        context_.log("Failed to start capture mode: " + *error, LogLevel::error);
      } else {
        context_.switches().showCharacterShareSheet().send(true);
      }
    });
  });
}

std::vector<VoiceCompanionLink::CompanionMessage> VoiceCompanionLink::companionTranscript() const {
  context_.loop().assertCurrent();
  std::vector<CompanionMessage> transcript;
  for (const auto& m : conversation_.messages()) {
    // The time becomes whole milliseconds with the rest cut off: 1.2345 s gives 1234.
    transcript.push_back(CompanionMessage{m.sender == models::Sender::zorb ? "companion" : "user", m.text,
                                          static_cast<std::int64_t>(m.createdAt.timeIntervalSince1970() * 1000)});
  }
  return transcript;
}

}  // namespace zorb::voice
