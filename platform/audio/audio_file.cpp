#include "platform/audio/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zorb::audio {
namespace {

constexpr const char* kFileDomain = "audio.file";

// libsndfile's virtual I/O over a byte span.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  sf_count_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? file->position + offset : size + offset;
  file->position = std::clamp<sf_count_t>(target, 0, size);
  return file->position;
}
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
  // No copy at the end, where an empty file's bytes may have no address.
  if (n > 0) std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
  file->position += n;
  return n;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

Result<std::shared_ptr<PcmBuffer>> readOpen(SNDFILE* file, const SF_INFO& info, const std::string& what) {
  if (file == nullptr) return Error(kFileDomain, what + " is not a readable sound file: " + sf_strerror(nullptr));
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    return Error(kFileDomain, what + " holds no audio");
  }
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  if (got <= 0) return Error(kFileDomain, what + " could not be read");
  const auto channels = static_cast<std::uint32_t>(info.channels);
  auto buffer = std::make_shared<PcmBuffer>(AudioFormat{static_cast<double>(info.samplerate), channels},
                                            static_cast<std::uint32_t>(got));
  for (std::uint32_t c = 0; c < channels; ++c) {
    float* out = buffer->channel(c);
    for (sf_count_t f = 0; f < got; ++f) out[f] = interleaved[static_cast<std::size_t>(f) * channels + c];
  }
  buffer->setFrameLength(static_cast<std::uint32_t>(got));
  return buffer;
}

}  // namespace

Result<std::shared_ptr<PcmBuffer>> AudioFile::read(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  return readOpen(file, info, "\"" + path + "\"");
}

Result<std::shared_ptr<PcmBuffer>> AudioFile::readBytes(std::span<const std::uint8_t> bytes) {
  MemoryFile memory{bytes};
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  return readOpen(file, info, "the audio bytes");
}

Result<void> AudioFile::write(const std::string& path, const PcmBuffer& buffer) {
  Writer writer(path, buffer.format());
  if (writer.openError()) return *writer.openError();
  writer.append(buffer);
  writer.close();
  return {};
}

struct AudioFile::Writer::Impl {
  SNDFILE* file = nullptr;
  std::uint32_t channels = 0;
  std::vector<float> interleaved;
};

AudioFile::Writer::Writer(const std::string& path, AudioFormat format) : impl_(std::make_unique<Impl>()) {
  if (!format.isValid()) {
    openError_ = Error(kFileDomain, "cannot write " + path + " in " + format.description());
    return;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(format.sampleRate);
  info.channels = static_cast<int>(format.channelCount);
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  impl_->file = sf_open(path.c_str(), SFM_WRITE, &info);
  impl_->channels = format.channelCount;
  if (impl_->file == nullptr) openError_ = Error(kFileDomain, "cannot write " + path + ": " + sf_strerror(nullptr));
}

AudioFile::Writer::~Writer() { close(); }

void AudioFile::Writer::append(const PcmBuffer& buffer) {
  if (impl_->file == nullptr || buffer.frameLength() == 0) return;
  const std::uint32_t channels = impl_->channels;
  const std::uint32_t frames = buffer.frameLength();
  impl_->interleaved.assign(static_cast<std::size_t>(frames) * channels, 0.0f);
  const std::uint32_t present = std::min(channels, buffer.format().channelCount);
  for (std::uint32_t c = 0; c < present; ++c) {
    const float* in = buffer.channel(c);
    for (std::uint32_t f = 0; f < frames; ++f) impl_->interleaved[static_cast<std::size_t>(f) * channels + c] = in[f];
  }
  frames_ += static_cast<std::uint64_t>(sf_writef_float(impl_->file, impl_->interleaved.data(), frames));
}

void AudioFile::Writer::close() {
  if (impl_ && impl_->file != nullptr) {
    sf_close(impl_->file);
    impl_->file = nullptr;
  }
}

}  // namespace zorb::audio
