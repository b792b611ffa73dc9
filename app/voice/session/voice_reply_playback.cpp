/*
 * Plays the audio of one reply at a time and decides when that reply is over. A new response
 * resets the counters and becomes current; each of its audio deltas then brings out transcript
 * text and is queued on the synthesizer, whose callback counts the buffer off and acknowledges it
 * to the server. The server's end of audio and the last played buffer can come in either order, so
 * both paths try to finish the reply and a flag lets only one succeed. Callbacks carry the id they
 * were scheduled under, which keeps leftovers of an older reply out of the current counts.
 */
#include "app/voice/session/voice_reply_playback.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/voice/session/voice_audio.h"
#include "app/voice/session/voice_companion_link.h"
#include "app/voice/session/voice_connection.h"
#include "app/voice/session/voice_conversation.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

namespace {

// Expects i to be inside the text. Sets width to the bytes the caller must advance, whether or not
// a separator was found.
bool isWordSeparator(std::string_view text, std::size_t i, std::size_t& width) {
  // " ", "-", en dash (E2 80 93) and em dash (E2 80 94).
  if (text[i] == ' ' || text[i] == '-') {
    width = 1;
    return true;
  }
  // The bound is checked first, so a dash cut off at the end of the text is not read past it.
  if (i + 2 < text.size() + 0 && static_cast<unsigned char>(text[i]) == 0xE2 &&
      static_cast<unsigned char>(text[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[i + 2]) == 0x93 || static_cast<unsigned char>(text[i + 2]) == 0x94)) {
    width = 3;
    return true;
  }
  // Other multi-byte characters are stepped through byte by byte. This cannot produce a false
  // match, as UTF-8 continuation bytes equal neither a space, a hyphen nor E2.
  width = 1;
  return false;
}

std::string trimWhitespace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// Counts separators and adds one: " well-known fact" is trimmed, has two separators and gives 3.
// Blank text gives 1, so the result is never zero.
int wordCount(std::string_view delta) {
  const std::string trimmed = trimWhitespace(delta);
  int words = 1;
  for (std::size_t i = 0, width = 1; i < trimmed.size(); i += width) {
    if (isWordSeparator(trimmed, i, width)) ++words;
  }
  return words;
}

}  // namespace

VoiceReplyPlayback::VoiceReplyPlayback(VoiceSessionContext& context, VoiceAudio& audio, VoiceConnection& connection,
                                       VoiceConversation& conversation, VoiceCompanionLink& companions)
    : context_(context), audio_(audio), connection_(connection), conversation_(conversation), companions_(companions) {}

void VoiceReplyPlayback::begin(const std::string& responseId) {
  // Set before the nodes are stopped below, so a late callback of the previous reply no longer
  // matches and cannot lower the new count.
  lastRequestId_ = responseId;
  audioDeltaCount_ = 0;
  responseDone_ = false;
  replyFinished_ = false;
  replyTranscript_.reset();
  queuedBuffersCount_ = 0;
  replyAudioDropped_ = false;
  context_.status().followUpSuggestions().send({});
  context_.status().playbackDone().send(false);
  auto& synthesizer = audio_.speechSynthesizer();
  synthesizer.stopSpeechNodes();
  synthesizer.setOutputVolume(context_.switches().deafen().value() ? std::optional<float>(0.0f) : std::nullopt, true);
}

bool VoiceReplyPlayback::isCurrent(const RealtimeEvent& event) const {
  // Both ids must be present: an event without one is not current, even when no reply is.
  return event.response_id && lastRequestId_ && *event.response_id == *lastRequestId_;
}

// Buffers already handed to the synthesizer may still report, but the id check in
// handlePlaybackProgress() drops them. The other flags keep their values until begin().
void VoiceReplyPlayback::interrupt() {
  lastRequestId_.reset();
  queuedBuffersCount_ = 0;
}

void VoiceReplyPlayback::addTranscriptPiece(const std::string& delta, std::optional<double> startTime, double speed) {
  replyTranscript_.addPiece(delta, wordCount(delta), startTime, speed);
}

bool VoiceReplyPlayback::play(const RealtimeEvent& event) {
  if (!isCurrent(event) || !event.delta || !event.delta->dataValue()) return false;
  VoiceCompanions* companions = companions_.companions();
  if (companions) companions->restartSilenceTimer();
  // Counts received deltas, starting at 1, including those later skipped or dropped.
  ++audioDeltaCount_;
  // The buffer is registered before startShowing() is asked about the same rid.
  replyTranscript_.addBuffer(event.rid);
  if (conversation_.latestAssistantMessage()) {
    if (auto first = replyTranscript_.startShowing(event.rid)) conversation_.showReplyText(std::move(*first));
  } else {
    conversation_.addReply(
        ZorbSpeechMessage::assistantReply(*event.response_id, context_.switches().deafen().value(), context_.now()));
  }
  schedulePlayback(event, *event.delta->dataValue());
  return true;
}

void VoiceReplyPlayback::audioDone(const RealtimeEvent& event) {
  // An event without a response id is accepted as meant for the current reply; only a different id
  // is ignored.
  if (!isCurrent(event) && event.response_id) return;
  responseDone_ = true;
  if (companions_.companions()) {
    // The id is copied now because the current one may change before the task runs. The companions
    // are looked up again then, as they may be gone, and alive is checked before any member is
    // touched.
    context_.loop().async([this, alive = context_.alive(), id = lastRequestId_.value_or("dummy")] {
      if (!*alive) return;
      if (VoiceCompanions* companions = companions_.companions()) companions->finishSpeech(id);
    });
  }
  // Every buffer of the reply has played already: it is finished now.
  if (queuedBuffersCount_ == 0 && audioDeltaCount_ > 0) finishReplyPlayback();
}

void VoiceReplyPlayback::schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes) {
  audio::SharedPcmBuffer buffer = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes);
  if (!buffer) {
    context_.log("Skipping reply audio that is not 16-bit samples (" + std::to_string(bytes.size()) + " bytes)",
                 LogLevel::warning);
    return;
  }
  auto& synthesizer = audio_.speechSynthesizer();
  const double queued = static_cast<double>(synthesizer.queuedFrames(ZorbSpeechSynthesizer::Node::player)) /
                        ZorbSpeechSynthesizer::kSampleRate;
  // With 299.5 seconds queued, a 0.4 second buffer still fits, while a 0.6 second one would make
  // 300.1 and is dropped. Later buffers are accepted again once enough has played.
  if (queued + buffer->durationSeconds() > kMaxQueuedReplySeconds) {
    if (!replyAudioDropped_) {
      replyAudioDropped_ = true;
      context_.log("Dropping reply audio: " + std::to_string(static_cast<int>(queued)) +
                       " seconds are queued already, the most the playback holds",
                   LogLevel::warning);
    }
    return;
  }
  // Counted only past both early returns, so the end of the reply does not wait for a buffer that
  // will not play.
  ++queuedBuffersCount_;
  // A selected companion's speech plays as its animation pipeline releases
  // it, in step with the character's mouth.
  VoiceCompanions* companions = companions_.companions();
  const bool animated = context_.isCompanionSelected() && companions && companions->speechAnimation();
  // The callback runs after this call's arguments are gone, so it holds its own copies of the id
  // and the event.
  synthesizer.scheduleSpeechBuffer(
      buffer, audioDeltaCount_, animated, false, event.response_id,
      [this, alive = context_.alive(), requestId = *event.response_id, event](int index, double) {
        if (*alive) handlePlaybackProgress(index, requestId, event);
      });
}

void VoiceReplyPlayback::finishReplyPlayback() {
  // When the conversation does not end with a reply, the flag stays unset and a later attempt can
  // still finish it.
  if (replyFinished_ || !conversation_.endsWithReply()) return;
  replyFinished_ = true;
  if (VoiceCompanions* companions = companions_.companions()) companions->restartSilenceTimer();
  context_.status().playbackDone().send(true);
  conversation_.finishLastReply(true);
}

void VoiceReplyPlayback::handlePlaybackProgress(int playedIndex, const std::string& requestId,
                                                const RealtimeEvent& event) {
  if (!lastRequestId_ || *lastRequestId_ != requestId) return;
  // Stays at zero at the lowest. If the server's audio ended with one buffer queued, this goes
  // from 1 to 0 and the check below finishes the reply.
  queuedBuffersCount_ = std::max(0, queuedBuffersCount_ - 1);
  if (conversation_.latestAssistantMessage() && event.rid) replyTranscript_.bufferPlayed(playedIndex);
  // The reply is finished once its audio is complete and its last buffer has played.
  if (responseDone_ && queuedBuffersCount_ == 0) finishReplyPlayback();
  // Sent after the local bookkeeping, with the ids of the event that brought the buffer, so the
  // server can tell which one played.
  RealtimeEvent ack = context_.makeEvent(EventType::response_audio_delta_playback_completed);
  ack.response_id = event.response_id;
  ack.rid = event.rid;
  connection_.send(ack);
}

}  // namespace zorb::voice
