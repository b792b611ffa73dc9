// The mixer on real files: videos written by the MPEG-4 writer (with and
// without their own sound), WAV tones at other rates, and files that are not
// what they claim.
#include "platform/media/video_audio_mixer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;
using Status = VideoAudioMixer::Status;

// A mono 16-bit WAV of a tone.
void writeTone(const fs::path& path, int rate, double seconds, float amplitude, double hertz = 440) {
  const auto count = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + count * 2);
  out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2), u16(2),
      u16(16);
  out.write("data", 4);
  u32(count * 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(amplitude * 32767 * std::sin(2 * std::numbers::pi * hertz * i / rate))));
  }
}

double rmsOf(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

// Two seconds of 64×48 picture at 10 frames a second, with a quiet tone as
// its own sound when `ownSoundRate` is set.
void writeVideo(const fs::path& path, int ownSoundRate) {
  auto writer = Mp4Writer::create({.path = path, .width = 64, .height = 48, .frameRate = 10,
                                   .audioSampleRate = ownSoundRate});
  ASSERT_TRUE(writer.ok());
  if (ownSoundRate) {
    std::vector<float> sound(static_cast<std::size_t>(ownSoundRate * 2));
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = 0.1f * std::sin(2 * std::numbers::pi * 300 * i / ownSoundRate);
    ASSERT_TRUE((*writer)->writeAudio(sound).ok());
  }
  std::vector<std::uint8_t> frame(64 * 48 * 4, 200);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 64 * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

// Copies `from` to `to` with a title in the file's metadata.
void remuxWithTitle(const fs::path& from, const fs::path& to, const char* title) {
  AVFormatContext* in = nullptr;
  ASSERT_GE(avformat_open_input(&in, from.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "mp4", to.c_str()), 0);
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
    s->codecpar->codec_tag = 0;
    s->time_base = in->streams[i]->time_base;
  }
  av_dict_set(&out->metadata, "title", title, 0);
  ASSERT_GE(avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(in, packet) >= 0) {
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    av_interleaved_write_frame(out, packet);
  }
  av_packet_free(&packet);
  av_write_trailer(out);
  avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
}

// The output's tracks in file order: 'v' for a picture track, 'a' for a
// sound track, upper case when the track is enabled (what a player plays).
std::string tracksOf(const fs::path& file) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, file.c_str(), nullptr, nullptr) < 0) return "unreadable";
  std::string tracks;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* s = in->streams[i];
    const bool enabled = (s->disposition & AV_DISPOSITION_DEFAULT) != 0;
    switch (s->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO: tracks += enabled ? 'V' : 'v'; break;
      case AVMEDIA_TYPE_AUDIO: tracks += enabled ? 'A' : 'a'; break;
      default: tracks += '?';
    }
  }
  avformat_close_input(&in);
  return tracks;
}

std::string titleOf(const fs::path& file) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, file.c_str(), nullptr, nullptr) < 0) return {};
  const AVDictionaryEntry* entry = av_dict_get(in->metadata, "title", nullptr, 0);
  std::string title = entry ? entry->value : "";
  avformat_close_input(&in);
  return title;
}

class VideoAudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("mixer-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    writeVideo(folder_ / "silent.mp4", 0);
    writeVideo(folder_ / "voiced.mp4", 24000);
    writeTone(folder_ / "short.wav", 24000, 1.0, 0.3f);
    writeTone(folder_ / "long.wav", 16000, 3.0, 0.3f);
  }
  void TearDown() override { fs::remove_all(folder_); }

  struct Probe {
    bool hasVideo = false;
    bool hasAudio = false;
    std::string container;
    double audioSeconds = 0;
    int videoFrames = 0;
  };
  static Probe probe(const fs::path& file) {
    auto reader = MediaReader::open(file);
    if (!reader) return {};
    const auto& info = (*reader)->info();
    auto frames = (*reader)->decodeVideo();
    return {info.hasVideo, info.hasAudio, info.container, info.audioDurationSeconds,
            frames ? static_cast<int>(frames->size()) : -1};
  }
  fs::path folder_;
};

TEST_F(VideoAudioMixerTest, OwnSoundIsKeptOnlyWithoutFilesAndFilesAreCutAtTheVideosEnd) {
  // One picture track, then at most one sound track, enabled, so that every
  // player (which plays one sound track of a file) plays all of the sound.
  const struct {
    const char* name;
    const char* video;
    std::vector<const char*> audios;
    const char* tracks;
    double audioSeconds;
  } cases[] = {
      {"no files keep the own sound", "voiced.mp4", {}, "VA", 2.0},
      {"no files and no own sound stay silent", "silent.mp4", {}, "V", 0},
      {"a longer file is cut at the video's end", "silent.mp4", {"long.wav"}, "VA", 2.0},
      {"a shorter file ends early", "silent.mp4", {"short.wav"}, "VA", 1.0},
      {"files over an own sound give one track", "voiced.mp4", {"short.wav", "long.wav"}, "VA", 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> audios;
    for (const char* a : c.audios) audios.push_back(folder_ / a);
    const fs::path out = folder_ / "out.mov";
    auto outcome = VideoAudioMixer::run(folder_ / c.video, audios, out);
    ASSERT_TRUE(outcome.ok()) << outcome.logLine();
    const Probe p = probe(out);
    EXPECT_EQ(tracksOf(out), c.tracks);
    EXPECT_EQ(p.videoFrames, 20);
    if (p.hasAudio) {
      EXPECT_NEAR(p.audioSeconds, c.audioSeconds, 0.06);
    }
    EXPECT_NE(p.container.find("mp4"), std::string::npos) << p.container;  // MPEG-4 despite ".mov"
    fs::remove(out);
  }
}

TEST_F(VideoAudioMixerTest, FilesReplaceTheOwnSoundAndPlayTogether) {
  const fs::path out = folder_ / "mixed.mov";
  ASSERT_TRUE(VideoAudioMixer::run(folder_ / "voiced.mp4", {folder_ / "short.wav", folder_ / "long.wav"}, out).ok());
  auto sound = VideoAudioMixer::decodeMono(out, 8000);
  ASSERT_TRUE(sound.ok());
  ASSERT_GE(sound->size(), 15000u);
  // Both tones in phase in the first second, only the long one after; the
  // video's own quieter 300 Hz tone (rms 0.07) would lift neither.
  EXPECT_NEAR(rmsOf(*sound, 1000, 7000), 0.6 / std::sqrt(2.0), 0.05);
  // Both start at the video's start: no encoder delay before the first 25 ms.
  EXPECT_NEAR(rmsOf(*sound, 40, 200), 0.6 / std::sqrt(2.0), 0.08);
  EXPECT_NEAR(rmsOf(*sound, 9000, 15000), 0.3 / std::sqrt(2.0), 0.03);
}

TEST_F(VideoAudioMixerTest, AFileLongerThanTheHeldSoundLimitIsCutNotRefused) {
  // Eleven minutes of music under a two-second video: only the first two
  // seconds are decoded and kept.
  writeTone(folder_ / "album.wav", 4000, 660, 0.3f);
  const fs::path out = folder_ / "album.mov";
  auto outcome = VideoAudioMixer::run(folder_ / "silent.mp4", {folder_ / "album.wav"}, out);
  ASSERT_TRUE(outcome.ok()) << outcome.logLine();
  EXPECT_EQ(tracksOf(out), "VA");
  EXPECT_NEAR(probe(out).audioSeconds, 2.0, 0.06);

  auto head = VideoAudioMixer::decodeMono(folder_ / "album.wav", 8000, 8000);
  ASSERT_TRUE(head.ok()) << head.error().message();
  EXPECT_EQ(head->size(), 8000u);
  EXPECT_NEAR(rmsOf(*head, 0, head->size()), 0.3 / std::sqrt(2.0), 0.02);
  EXPECT_FALSE(VideoAudioMixer::decodeMono(folder_ / "album.wav", 8000).ok());  // whole: too long to hold
}

TEST_F(VideoAudioMixerTest, AFileWithoutSoundIsSkippedAndTheOthersMixed) {
  const fs::path out = folder_ / "skipped.mp4";
  auto outcome = VideoAudioMixer::run(folder_ / "silent.mp4", {folder_ / "silent.mp4", folder_ / "short.wav"}, out);
  ASSERT_TRUE(outcome.ok()) << outcome.logLine();
  EXPECT_EQ(outcome.skippedAudioFiles, 1);
  EXPECT_EQ(tracksOf(out), "VA");  // no empty track for the skipped file
  EXPECT_NEAR(probe(out).audioSeconds, 1.0, 0.06);

  // Only trackless files: the own sound is still dropped, the result silent.
  ASSERT_TRUE(VideoAudioMixer::run(folder_ / "voiced.mp4", {folder_ / "silent.mp4"}, out).ok());
  EXPECT_EQ(tracksOf(out), "V");
}

TEST_F(VideoAudioMixerTest, MetadataIsCopied) {
  remuxWithTitle(folder_ / "voiced.mp4", folder_ / "titled.mp4", "Fox at dawn");
  ASSERT_EQ(titleOf(folder_ / "titled.mp4"), "Fox at dawn");
  const fs::path out = folder_ / "titled-out.mov";
  ASSERT_TRUE(VideoAudioMixer::run(folder_ / "titled.mp4", {folder_ / "short.wav"}, out).ok());
  EXPECT_EQ(titleOf(out), "Fox at dawn");
}

TEST_F(VideoAudioMixerTest, BadInputsFailWithTheirLineAndWriteNothing) {
  std::ofstream(folder_ / "notes.wav") << "not a sound file";
  std::ofstream(folder_ / "empty.mp4").flush();
  {
    // The first half of a real video: its index is gone.
    std::ifstream whole(folder_ / "voiced.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    std::ofstream(folder_ / "truncated.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const struct {
    const char* name;
    const char* video;
    std::vector<const char*> audios;
    Status status;
    const char* linePrefix;
  } cases[] = {
      {"no picture track", "short.wav", {"short.wav"}, Status::noVideoTrack, ""},
      {"corrupt audio file", "silent.mp4", {"notes.wav"}, Status::loadFailed, "Error combining video and audios: "},
      {"missing audio file", "silent.mp4", {"absent.wav"}, Status::loadFailed, "Error combining video and audios: "},
      {"empty video", "empty.mp4", {}, Status::loadFailed, "Error combining video and audios: "},
      {"truncated video", "truncated.mp4", {}, Status::loadFailed, "Error combining video and audios: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> audios;
    for (const char* a : c.audios) audios.push_back(folder_ / a);
    const fs::path out = folder_ / "failed.mp4";
    auto outcome = VideoAudioMixer::run(folder_ / c.video, audios, out);
    EXPECT_EQ(outcome.status, c.status) << outcome.message;
    EXPECT_EQ(outcome.logLine().rfind(c.linePrefix, 0), 0u) << outcome.logLine();
    if (c.status == Status::noVideoTrack) {
      EXPECT_EQ(outcome.logLine(), "");
    }
    EXPECT_FALSE(fs::exists(out));
  }

  auto unwritable = VideoAudioMixer::run(folder_ / "silent.mp4", {}, folder_ / "no-such-folder" / "out.mp4");
  EXPECT_EQ(unwritable.status, Status::exportFailed);
  EXPECT_EQ(unwritable.logLine().rfind("Export failed: ", 0), 0u);
  const VideoAudioMixer::Outcome unexplained{Status::exportFailed, "", 0};
  EXPECT_EQ(unexplained.logLine(), "Export failed: Unknown error");
}

TEST_F(VideoAudioMixerTest, CombineRunsOffTheLoopAndWritesOnlyFailureLines) {
  runtime::MainLoop loop;
  runtime::ThreadPool pool(2, loop);
  std::ostringstream log;
  std::vector<bool> results;
  using Paths = std::vector<fs::path>;
  const fs::path voiced = folder_ / "voiced.mp4", silent = folder_ / "silent.mp4", tone = folder_ / "short.wav";
  const fs::path good = folder_ / "good.mov", bad = folder_ / "bad.mov";
  const Paths music{folder_ / "long.wav"}, absent{folder_ / "absent.wav"}, none;
  auto body = [&]() -> runtime::Task<> {
    const bool mixed = co_await VideoAudioMixer::combine(pool, voiced, music, good, &log);
    const bool missing = co_await VideoAudioMixer::combine(pool, silent, absent, bad, &log);
    const bool trackless = co_await VideoAudioMixer::combine(pool, tone, none, bad, &log);
    results = {mixed, missing, trackless};
    loop.stop();
  };
  auto handle = runtime::spawn(loop, body());
  loop.run();
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(fs::exists(folder_ / "good.mov"));
  const std::string lines = log.str();
  EXPECT_EQ(lines.rfind("Error combining video and audios: ", 0), 0u) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);  // the trackless video writes nothing
}

}  // namespace
}  // namespace zorb::media
