// AudioFile: reads a sound file into a PcmBuffer and writes float buffers to
// a 16-bit WAV file, both through libsndfile.
//
// `read` accepts whatever libsndfile reads (WAV, FLAC, AIFF, ...), and raw
// bytes in memory too (`readBytes`); unreadable or empty input is an error
// value naming the cause. A writer appends buffers as they come and finishes
// the header when it is closed or destroyed.
//
// Threading: a writer belongs to one thread at a time; `read` is free.
//
//   auto buffer = AudioFile::read("speech.wav");
//   AudioFile::Writer out("played.wav", AudioFormat{24000, 1});
//   out.append(**buffer);
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class AudioFile {
 public:
  static Result<std::shared_ptr<PcmBuffer>> read(const std::string& path);
  static Result<std::shared_ptr<PcmBuffer>> readBytes(std::span<const std::uint8_t> bytes);
  // Writes the whole buffer as a 16-bit WAV file.
  static Result<void> write(const std::string& path, const PcmBuffer& buffer);

  class Writer {
   public:
    Writer(const std::string& path, AudioFormat format);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The error of opening the file, if it failed; appends then do nothing.
    const std::optional<Error>& openError() const { return openError_; }
    // Appends the buffer's frames; channels beyond the file's are dropped,
    // missing ones are silent.
    void append(const PcmBuffer& buffer);
    std::uint64_t framesWritten() const { return frames_; }
    void close();

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::optional<Error> openError_;
    std::uint64_t frames_ = 0;
  };
};

}  // namespace zorb::audio
