// The audio engine on a real PulseAudio server: a private one with a null
// sink, started by each test and stopped after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/virtual_sound_server.h"

namespace zorb::audio {
namespace {

using namespace std::chrono_literals;

// Frame counts taken from `recorded` are worked out from this rate, so it has to match the capture
// format that devices() asks for.
constexpr double kRecordRate = 48000;

std::vector<float> sineWave(double rate, double hz, double seconds, float amplitude) {
  // The cast drops any fraction of a sample: 24000 Hz for 1.5 s gives 36000 samples.
  std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return samples;
}

double rootMeanSquare(std::span<const float> samples) {
  double sum = 0;
  for (float v : samples) sum += static_cast<double>(v) * v;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The frequency of a clean tone, from its zero crossings.
double crossingFrequency(std::span<const float> samples, double rate) {
  // A tone crosses zero twice in each cycle, hence the 2 in the divisor. At 48 kHz, 4800 samples
  // of 1000 Hz hold about 200 crossings, and 200 / (2 * 0.1 s) is 1000. One crossing more or less
  // in such a window moves the result by 5 Hz. The span must not be empty, as its length divides.
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings / (2.0 * static_cast<double>(samples.size()) / rate);
}

// The pitch of `samples` as most of it plays: the crossing frequency of
// each 100 ms and the middle of those. A stretch the server skips because
// the playing process was not scheduled in time (a busy machine) splices the
// tone and moves the count of one window, not the pitch the engine plays.
double typicalCrossingFrequency(std::span<const float> samples, double rate) {
  const auto window = static_cast<std::size_t>(rate / 10);
  std::vector<double> found;
  // Only whole windows count; a shorter piece at the end is dropped, and input shorter than one
  // window gives 0.
  for (std::size_t at = 0; at + window <= samples.size(); at += window) {
    found.push_back(crossingFrequency(samples.subspan(at, window), rate));
  }
  if (found.empty()) return 0;
  // nth_element puts just the middle value in its place, which is cheaper than a full sort. With
  // an even count it is the upper of the two middle values: for six windows, the fourth smallest.
  std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found.size() / 2), found.end());
  return found[found.size() / 2];
}

// Where sound starts: the first 10 ms block louder than `threshold`.
std::optional<std::size_t> soundStart(const std::vector<float>& samples, double threshold = 0.05) {
  // A block is 480 frames and the search moves by whole blocks, so the start it returns is a
  // multiple of 480 and can be up to 10 ms early.
  const std::size_t block = static_cast<std::size_t>(kRecordRate / 100);
  for (std::size_t at = 0; at + block <= samples.size(); at += block) {
    if (rootMeanSquare(std::span(samples).subspan(at, block)) > threshold) return at;
  }
  return std::nullopt;
}

// Tests build their engine as a local, so it is gone before these fields are. That order matters
// because the tap and the failure handler write to the fixture through `this`.
struct SoundServerFixture : ::testing::Test {
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so bodies can use
    // `server` without a null check.
    if (!VirtualSoundServer::isInstalled()) {
      GTEST_SKIP() << "the pulseaudio program is not installed (scripts/install-deps.sh installs it)";
    }
    auto started = VirtualSoundServer::start();
    ASSERT_TRUE(started.ok()) << started.error().describe();
    server = std::move(*started);
  }

  VirtualAudioDevices devices(const std::string& source = {}) {
    VirtualAudioDevices d;
    d.outputSampleRate = 24000;  // voice mode's rate: converted to the sink's 44.1 kHz stereo
    d.capture.format = {kRecordRate, 1};
    SoundServerDevices sound;
    sound.server = server->address();
    sound.source = source;
    // The handler only stores the error, where a runUntil condition can poll for it; a later error
    // replaces an earlier one.
    sound.onFailure = [this](const Error& error) { failure = error; };
    d.soundServer = sound;
    return d;
  }

  void record(AudioEngine& engine) {
    // Each tap buffer is appended to `recorded`, so positions in that vector measure time since
    // capture began. The tests install the tap before starting the engine so that the beginning is
    // not lost.
    engine.inputNode().installTap(0, 480, engine.inputNode().outputFormat(0), [this](const SharedPcmBuffer& buffer) {
      const auto samples = buffer->samples(0);
      recorded.insert(recorded.end(), samples.begin(), samples.end());
    });
  }

  // Runs the loop on real time until `done`, for at most `limit`.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tried once before the loop runs, so one that already holds returns at once.
    bool met = done();
    // The callback refers to locals of this function, so it must not fire after the function
    // returns.
    auto check = loop.scheduleTimer(5ms, true, [&] {
      met = done();
      // The condition is evaluated before the deadline, so one that comes true on the last tick
      // still counts as met. On a timeout `met` is false and the caller gets that.
      if (met || std::chrono::steady_clock::now() > deadline) loop.stop();
    });
    if (!met) loop.run();
    return met;
  }

  // Counts everything recorded since sound first began, quiet parts included, so once a tone has
  // started the number keeps growing even after it ends.
  std::size_t loudFrames() const {
    const auto start = soundStart(recorded);
    return start ? recorded.size() - *start : 0;
  }

  runtime::MainLoop loop;
  std::unique_ptr<VirtualSoundServer> server;
  std::vector<float> recorded;
  std::optional<Error> failure;
};

TEST_F(SoundServerFixture, APlayedToneComesBackFromTheSinksMonitorAtItsPitchAndLevel) {
  AudioEngine engine(loop, devices());
  record(engine);
  ASSERT_TRUE(engine.start().ok());
  bool played = false;
  engine.outputNode().schedule(PcmBuffer::mono(24000, sineWave(24000, 1000, 1.5, 0.5f)), [&] { played = true; });

  // Waiting for 1.2 s, or 57600 frames, guarantees that the slice below, which ends 0.9 s after
  // the start, lies inside the recording. It also means soundStart has found a start, so
  // dereferencing its result is valid.
  ASSERT_TRUE(runUntil([&] { return played && loudFrames() >= static_cast<std::size_t>(1.2 * kRecordRate); }))
      << "recorded " << recorded.size() << " frames";
  const std::size_t start = *soundStart(recorded);
  // Skipping the first 0.3 s and taking 0.6 s keeps the edges of the 1.5 s tone out of the level
  // and pitch measurements.
  const auto middle = std::span(recorded).subspan(start + static_cast<std::size_t>(0.3 * kRecordRate),
                                                  static_cast<std::size_t>(0.6 * kRecordRate));
  EXPECT_NEAR(typicalCrossingFrequency(middle, kRecordRate), 1000, 10);
  EXPECT_NEAR(rootMeanSquare(middle), 0.5 / std::numbers::sqrt2, 0.05);
  EXPECT_FALSE(failure.has_value());
  engine.stop();
}

TEST_F(SoundServerFixture, RecordsAClipFromASourceThatPlaysIt) {
  const auto fifo = server->directory() / "clip.fifo";
  // The format and rate given here must match the clip, because its float samples go into the pipe
  // as raw bytes with no header to describe them.
  ASSERT_TRUE(server->loadModule("module-pipe-source", "source_name=clip file=" + fifo.string() +
                                                           " format=float32le rate=16000 channels=1").ok());
  // Two notes, a low one then a high one, at the source's 16 kHz.
  std::vector<float> clip = sineWave(16000, 600, 0.4, 0.4f);
  const std::vector<float> high = sineWave(16000, 1500, 0.4, 0.4f);
  clip.insert(clip.end(), high.begin(), high.end());
  // Each note is 6400 samples, and 1600 zeros add 0.1 s, for 0.9 s in all. The wait below asks for
  // 0.85 s from the start of sound, so it ends in this silence with both notes recorded.
  clip.resize(clip.size() + 1600, 0.0f);

  AudioEngine engine(loop, devices("clip"));
  record(engine);
  ASSERT_TRUE(engine.start().ok());
  // The source plays the clip once the engine listens.
  std::thread player([&] {
    // Opening a FIFO for writing blocks until a reader has it open, and writes block while the
    // pipe is full. A thread of its own keeps either wait from stalling the loop that records.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const auto* bytes = reinterpret_cast<const char*>(clip.data());
    std::size_t left = clip.size() * sizeof(float);
    // A write may take fewer bytes than it was offered, so the pointer and the remaining count
    // advance by what was accepted.
    while (left > 0) {
      const ssize_t wrote = ::write(fd, bytes, left);
      if (wrote <= 0) break;
      bytes += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  });
  const bool heard = runUntil([&] { return loudFrames() >= static_cast<std::size_t>(0.85 * kRecordRate); });
  // The join comes before the assertion because a failed ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the program.
  player.join();
  ASSERT_TRUE(heard) << "recorded " << recorded.size() << " frames";
  const std::size_t start = *soundStart(recorded);
  // Each window is 0.2 s long and starts 0.05 s into its note: the first covers 0.05 to 0.25 s,
  // the second 0.45 to 0.65 s. Both stay clear of the change of note at 0.4 s, even with a start
  // that is 10 ms early.
  const auto window = static_cast<std::size_t>(0.2 * kRecordRate);
  const auto low = std::span(recorded).subspan(start + window / 4, window);
  const auto later = std::span(recorded).subspan(start + static_cast<std::size_t>(0.4 * kRecordRate) + window / 4, window);
  EXPECT_NEAR(crossingFrequency(low, kRecordRate), 600, 10);
  EXPECT_NEAR(crossingFrequency(later, kRecordRate), 1500, 15);
  EXPECT_NEAR(rootMeanSquare(low), 0.4 / std::numbers::sqrt2, 0.05);
  engine.stop();
}

TEST_F(SoundServerFixture, LosingTheServerOrTheDeviceMidPlayStopsTheEngineWithAnError) {
  const struct {
    const char* name;
    bool unplug;  // the sink goes, the server stays
    const char* failure;
    const char* restart;
  } cases[] = {
      {"server killed", false, "the sound server went away", "the sound server is not reachable"},
      {"sink unplugged", true, "device went away", "no sound output device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case uses the server from SetUp; the next finds none, because the loop drops the
    // damaged one at its end.
    if (!server) {
      auto started = VirtualSoundServer::start();
      ASSERT_TRUE(started.ok()) << started.error().describe();
      server = std::move(*started);
    }
    // An error left from the previous case would satisfy the wait for a failure at once, and old
    // samples would do the same for the wait for sound.
    failure.reset();
    recorded.clear();
    {
      AudioEngine engine(loop, devices());
      record(engine);
      ASSERT_TRUE(engine.start().ok());
      bool played = false;
      // The tone lasts 10 s and the loss comes after about 0.2 s of sound, so the completion
      // callback must not have run when the failure arrives.
      engine.outputNode().schedule(PcmBuffer::mono(24000, sineWave(24000, 700, 10, 0.5f)), [&] { played = true; });
      ASSERT_TRUE(runUntil([&] { return loudFrames() >= static_cast<std::size_t>(0.2 * kRecordRate); }));

      if (c.unplug) {
        ASSERT_TRUE(server->unloadModule(server->sinkModule()).ok());
      } else {
        server->kill();
      }
      ASSERT_TRUE(runUntil([&] { return failure.has_value(); })) << "no error came";
      EXPECT_NE(failure->message().find(c.failure), std::string::npos) << failure->message();
      EXPECT_FALSE(engine.isRunning());
      EXPECT_FALSE(played);

      // Starting the same engine again has to fail with the cause as it now stands: with the
      // server killed nothing answers, while after the unplug the server answers but has no sink.
      auto restarted = engine.start();
      ASSERT_FALSE(restarted.ok());
      EXPECT_NE(restarted.error().message().find(c.restart), std::string::npos) << restarted.error().message();
    }
    server.reset();
  }
}

// This is a plain test without the fixture, so it also runs where the pulseaudio program is not
// installed.
TEST(SoundServerStartTest, StartingWithoutAServerOrADeviceFailsClearly) {
  runtime::MainLoop loop;
  const std::string missing = "unix:" + (std::filesystem::temp_directory_path() / "zorb-no-such-server").string();
  VirtualAudioDevices devices;
  devices.soundServer = SoundServerDevices{.server = missing};
  AudioEngine engine(loop, devices);
  auto started = engine.start();
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().message().find("the sound server is not reachable"), std::string::npos)
      << started.error().message();
  EXPECT_FALSE(engine.isRunning());
}

TEST_F(SoundServerFixture, StartingOnADeviceTheServerDoesNotHaveFailsClearly) {
  VirtualAudioDevices d = devices("no_such_microphone");
  d.soundServer->sink = "no_such_loudspeaker";
  const struct {
    const char* name;
    bool badSink;
    const char* message;
  } cases[] = {
      {"sink", true, "no sound output device \"no_such_loudspeaker\""},
      {"source", false, "no sound input device \"no_such_microphone\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualAudioDevices tried = d;
    // Both names in `d` are wrong. The sink case leaves them so and expects the sink to be
    // reported; the source case clears the sink name so that the missing source is what stops the
    // start.
    if (!c.badSink) tried.soundServer->sink.clear();
    AudioEngine engine(loop, tried);
    record(engine);
    auto started = engine.start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message().find(c.message), std::string::npos) << started.error().message();
    EXPECT_FALSE(engine.isRunning());
  }
}

}  // namespace
}  // namespace zorb::audio
