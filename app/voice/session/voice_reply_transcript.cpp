/*
 * Appends a reply's pieces, word times and buffer ids as they arrive, and moves a count of shown
 * pieces over them. The first piece shows through `startShowing`; after that `bufferPlayed` moves
 * the count on by at most one per call and keeps it within the number of pieces.
 */
#include "app/voice/session/voice_reply_transcript.h"

#include <algorithm>
#include <utility>

namespace zorb::voice {

void VoiceReplyTranscript::reset() {
  audioTranscriptionDeltas_.clear();
  audioDeltaDurations_.clear();
  audioTranscriptionCount_ = 0;
  currentRid_.reset();
  rids_.clear();
  lastStartTime_ = 0;
}

void VoiceReplyTranscript::addPiece(std::string piece, int words, std::optional<double> startTime, double speed) {
  if (startTime) {
    double each = 0.3 / speed;
    if (*startTime > 0) {
      // The gap is in reply time, so dividing by speed gives playing time: 4 words, 1.0 s after
      // the previous piece at speed 2, get min(0.35, 0.125) = 0.125 s each.
      each = std::min(0.7 / speed, (*startTime - lastStartTime_) / speed / words);
      lastStartTime_ = *startTime;
    }
    audioDeltaDurations_.insert(audioDeltaDurations_.end(), static_cast<std::size_t>(words), each);
  }
  audioTranscriptionDeltas_.push_back(std::move(piece));
}

void VoiceReplyTranscript::addBuffer(const std::optional<std::string>& rid) {
  if (rid) rids_.push_back(*rid);
}

std::optional<std::string> VoiceReplyTranscript::startShowing(const std::optional<std::string>& rid) {
  // A set `currentRid_` means a piece is showing already, so later calls return none.
  if (audioTranscriptionDeltas_.empty() || !rid || currentRid_) return std::nullopt;
  currentRid_ = rid;
  audioTranscriptionCount_ = 1;
  return audioTranscriptionDeltas_.front();
}

void VoiceReplyTranscript::bufferPlayed(int playedIndex) {
  // Buffers count from 1, positions in `rids_` from 0: the buffer after the
  // one that played is at position `playedIndex`.
  const int ridCount = static_cast<int>(rids_.size());
  const bool piecesLeft = audioTranscriptionCount_ < static_cast<int>(audioTranscriptionDeltas_.size());
  if (playedIndex < ridCount) {
    const std::string& next = rids_[static_cast<std::size_t>(playedIndex)];
    // With "a" showing and ids "a", "a", "b", buffer 1 changes nothing and buffer 2 moves on to
    // "b".
    if (piecesLeft && (!currentRid_ || *currentRid_ != next)) {
      ++audioTranscriptionCount_;
      currentRid_ = next;
    }
  } else if (playedIndex == ridCount) {
    // The last buffer: its words get a short display time; what is left shows.
    if (!audioDeltaDurations_.empty()) audioDeltaDurations_.back() = 0.2;
    if (piecesLeft) ++audioTranscriptionCount_;
  }
}

}  // namespace zorb::voice
