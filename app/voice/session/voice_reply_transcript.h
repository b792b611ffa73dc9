// VoiceReplyTranscript: the transcript of the reply being played, released
// piece by piece as its audio plays. The server sends the reply's text in
// pieces, each with the time it starts in the reply, and its audio in
// buffers tagged with the id of the piece they speak; a piece shows once the
// first buffer of its id starts to play, and the last buffer shows what is
// left. Each word of a piece gets a display time from the gap to the next
// piece, for the word-by-word highlight.
//
// Threading: main loop only. Ownership: `VoiceReplyPlayback` owns one and
// resets it at every new reply.
//
//   transcript.reset();
//   transcript.addPiece("Hello there", 2, 0.0, 1.0);
//   transcript.addBuffer("rid-1");
//   auto first = transcript.startShowing("rid-1");  // "Hello there"
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorb::voice {

class VoiceReplyTranscript {
 public:
  // A new reply: no pieces, no buffers, nothing shown.
  void reset();
  // A piece of `words` words. With a start time, each word shows for
  // 0.3 s / speed at the reply's start (time 0), else for the time since the
  // previous piece spread over the words, at most 0.7 s / speed; without
  // one the piece gets no display times.
  void addPiece(std::string piece, int words, std::optional<double> startTime, double speed);
  // A reply buffer arrived, spoken for the piece `rid` (none: untagged).
  void addBuffer(const std::optional<std::string>& rid);
  // The first piece, when the first tagged buffer arrives while there is a
  // piece and none shows yet; none otherwise.
  std::optional<std::string> startShowing(const std::optional<std::string>& rid);
  // Buffer `playedIndex` (counted from 1) has played: the next buffer's
  // piece shows when it is another one and pieces are left; after the last
  // buffer its words get a short display time and what is left shows.
  void bufferPlayed(int playedIndex);

  // The pieces so far, the words' display times, how many pieces show and
  // the id of the piece being spoken.
  const std::vector<std::string>& audioTranscriptionDeltas() const { return audioTranscriptionDeltas_; }
  const std::vector<double>& audioDeltaDurations() const { return audioDeltaDurations_; }
  int audioTranscriptionCount() const { return audioTranscriptionCount_; }
  const std::optional<std::string>& currentRid() const { return currentRid_; }

 private:
  std::vector<std::string> audioTranscriptionDeltas_;
  std::vector<double> audioDeltaDurations_;
  int audioTranscriptionCount_ = 0;
  std::optional<std::string> currentRid_;
  std::vector<std::string> rids_;
  double lastStartTime_ = 0;
};

}  // namespace zorb::voice
