// VoiceReplyPlayback: the reply being played: which response is current,
// its audio scheduled on the speech synthesizer and each played buffer
// acknowledged ("response.audio.delta.playback_completed"), its transcript
// released piece by piece as the audio plays (`VoiceReplyTranscript`), and
// the reply finished once the server's audio is complete and its last
// buffer has played (`playbackDone`, the message finished).
//
// Reply audio queued for more than kMaxQueuedReplySeconds is dropped (with
// a log line once a reply), so a server that sends faster than it plays
// cannot fill memory. Audio that is not 16-bit samples is skipped. Events
// of another response than the current one are ignored; an interruption
// forgets the current one, so its remaining buffers are neither counted
// nor acknowledged as current.
//
// Threading: main loop only; the synthesizer reports progress there.
// Ownership: `VoiceManager` owns one; it borrows the context, the audio,
// the connection, the conversation and the companions.
//
//   playback.begin("resp-1");
//   playback.play(audioDeltaEvent);   // schedules and, once played, acknowledges
//   playback.audioDone(doneEvent);
#pragma once

#include <optional>
#include <string>

#include "app/voice/realtime/realtime_event.h"
#include "app/voice/session/voice_reply_transcript.h"
#include "platform/foundation/base64.h"

namespace zorb::voice {

class VoiceAudio;
class VoiceCompanionLink;
class VoiceConnection;
class VoiceConversation;
class VoiceSessionContext;

class VoiceReplyPlayback {
 public:
  static constexpr double kMaxQueuedReplySeconds = 300;

  VoiceReplyPlayback(VoiceSessionContext& context, VoiceAudio& audio, VoiceConnection& connection,
                     VoiceConversation& conversation, VoiceCompanionLink& companions);
  VoiceReplyPlayback(const VoiceReplyPlayback&) = delete;
  VoiceReplyPlayback& operator=(const VoiceReplyPlayback&) = delete;

  // A new reply ("response.created"): nothing queued, no transcript, no
  // suggestions, playback not done; the synthesizer's nodes stopped and
  // its volume back (0 while deafened).
  void begin(const std::string& responseId);
  // Whether `event` belongs to the current reply.
  bool isCurrent(const RealtimeEvent& event) const;
  // No reply is current any more (a new configuration, an interruption).
  void forget() { lastRequestId_.reset(); }
  void interrupt();
  // A piece of the current reply's transcript, `speed` the playback speed.
  void addTranscriptPiece(const std::string& delta, std::optional<double> startTime, double speed);
  // An audio delta: false when it is not the current reply's audio;
  // otherwise the reply's text shows as its audio starts and the buffer is
  // scheduled.
  bool play(const RealtimeEvent& event);
  // The server sent the reply's last audio ("response.audio.done").
  void audioDone(const RealtimeEvent& event);

  const std::optional<std::string>& lastRequestId() const { return lastRequestId_; }
  // The server's audio of the current reply is complete.
  bool isResponseDone() const { return responseDone_; }
  // Buffers scheduled and not yet played.
  int queuedBuffersCount() const { return queuedBuffersCount_; }
  // The reply's transcript as its audio releases it.
  const VoiceReplyTranscript& replyTranscript() const { return replyTranscript_; }

 private:
  void schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes);
  void handlePlaybackProgress(int playedIndex, const std::string& requestId, const RealtimeEvent& event);
  void finishReplyPlayback();

  VoiceSessionContext& context_;
  VoiceAudio& audio_;
  VoiceConnection& connection_;
  VoiceConversation& conversation_;
  VoiceCompanionLink& companions_;
  std::optional<std::string> lastRequestId_;
  int audioDeltaCount_ = 0;
  int queuedBuffersCount_ = 0;
  bool responseDone_ = false;
  bool replyFinished_ = false;
  // Reply audio was dropped in this reply (logged once).
  bool replyAudioDropped_ = false;
  VoiceReplyTranscript replyTranscript_;
};

}  // namespace zorb::voice
