/*
 * Writes a sine wave to a WAV file in the real temporary directory and decodes it twice, once by
 * path and once from the file's bytes, expecting the same format, length and samples both ways.
 * The other tests check that bad input comes back as an error result and that a writer given an
 * unusable format stays inert.
 */
#include "platform/audio/audio_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zorb::audio {
namespace {

// The process id keeps test runs going on at the same time from overwriting each other's files;
// within one process the same name gives the same path.
std::filesystem::path tempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zorb-audio-" + std::to_string(::getpid()) + "-" + name);
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces build the end-of-stream iterator, so a file that cannot be opened gives an
  // empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AudioFileTest, WrittenWavReadsBackFromDiskAndFromMemory) {
  std::vector<float> samples(2400);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  const auto path = tempPath("round.wav");
  ASSERT_TRUE(AudioFile::write(path.string(), *PcmBuffer::mono(24000, samples)).ok());

  auto fromDisk = AudioFile::read(path.string());
  ASSERT_TRUE(fromDisk.ok()) << fromDisk.error().message();
  const auto bytes = fileBytes(path);
  auto fromMemory = AudioFile::readBytes(bytes);
  ASSERT_TRUE(fromMemory.ok());
  for (const auto& buffer : {*fromDisk, *fromMemory}) {
    EXPECT_EQ(buffer->format(), (AudioFormat{24000, 1}));
    ASSERT_EQ(buffer->frameLength(), samples.size());
    // A stride of 97 over 2400 samples checks 25 of them, the last at 2328. The tolerance allows
    // for rounding to integer samples.
    for (std::size_t i = 0; i < samples.size(); i += 97) EXPECT_NEAR(buffer->samples(0)[i], samples[i], 1e-4);
  }
  std::filesystem::remove(path);
}

TEST(AudioFileTest, UnreadableBytesAndMissingFilesAreErrors) {
  // The bytes open with a valid RIFF tag and then stop short, so a check of the tag alone would
  // not reject them.
  const std::vector<std::uint8_t> junk{'R', 'I', 'F', 'F', 1, 2, 3};
  auto fromJunk = AudioFile::readBytes(junk);
  ASSERT_FALSE(fromJunk.ok());
  EXPECT_NE(fromJunk.error().message().find("not a readable sound file"), std::string::npos);
  EXPECT_FALSE(AudioFile::readBytes({}).ok());
  EXPECT_FALSE(AudioFile::read("/nonexistent/zorb.wav").ok());
}

TEST(AudioFileTest, WriterRefusesAFormatWithoutRateOrChannels) {
  AudioFile::Writer writer(tempPath("bad.wav").string(), AudioFormat{0, 1});
  ASSERT_TRUE(writer.openError().has_value());
  // Appending after a failed open must do nothing, and the ten frames must not be counted.
  writer.append(*PcmBuffer::mono(24000, std::vector<float>(10)));
  EXPECT_EQ(writer.framesWritten(), 0u);
}

}  // namespace
}  // namespace zorb::audio
