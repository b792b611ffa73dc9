// The app program run as a user runs it: real processes on a real home,
// against development backends and servers that lie, on pipes and on a
// terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/audio/audio_file.h"
#include "platform/media/media_reader.h"
#include "platform/ui/core/image_codec.h"
#include "tools/devbackend/reply_text.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"
#include "tools/devbackend/dev_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/models/composition.h"
#include "app/root/zorb_app.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/ui_thread.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "zorb_api/chat_turns.pb.h"
#include <google/protobuf/util/message_differencer.h>
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/speech_engines.h"
#include "empty_server.h"
#include "picture_size.h"
#include "standard_output.h"
#include "tests/tools/program_run.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

using testing::Ran;

// One run of the program on `home`, started at once and collected with
// `finish`.
class Running : public testing::RunningProgram {
 public:
  Running(const fs::path& home, std::vector<std::string> arguments, const std::map<std::string, std::string>& environment,
          const std::string& input, bool onTerminal)
      : RunningProgram(testing::programWords(ZORB_PROGRAM, std::move(arguments)), variables(home, environment), input,
                       onTerminal) {}

  // The bound only stops a program that hangs. The long runs draw dozens of
  // pictures over real calls and take over a minute on a busy machine, where
  // the test run starts its long tests side by side.
  Ran finish(std::chrono::seconds bound = std::chrono::seconds(400)) { return RunningProgram::finish(bound); }

 private:
  static std::vector<std::string> variables(const fs::path& home, const std::map<std::string, std::string>& environment) {
    std::vector<std::string> env = testing::homeEnvironment(home);
    for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
    return env;
  }
};

class ZorbProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("zorb-program-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
  }
  void TearDown() override { fs::remove_all(home_); }

  Running start(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {},
                std::string input = "", bool onTerminal = false) {
    return Running(home_, std::move(arguments), std::move(environment), std::move(input), onTerminal);
  }
  Ran run(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {},
          std::string input = "", bool onTerminal = false) {
    return start(std::move(arguments), std::move(environment), std::move(input), onTerminal).finish();
  }

  static std::string address(const devbackend::DevBackend& backend) {
    return backend.address() + ":" + std::to_string(backend.port());
  }
  fs::path keychain() const { return home_ / "Keychain" / "com.zorbapp"; }
  bool hasItem(const std::string& key) const { return fs::exists(keychain() / ("item-" + key)); }
  // Files set aside in the keychain for the item of `key`.
  int setAside(const std::string& key) const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(keychain())) {
      n += entry.path().filename().string().starts_with("aside-item-" + key + "-");
    }
    return n;
  }
  // The id in "session: anonymous account <id>", empty without one.
  static std::string anonymousAccount(const std::string& out) {
    const std::string marker = "session: anonymous account ";
    const auto at = out.find(marker);
    if (at == std::string::npos) return "";
    return out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
  }

  fs::path home_;
};

TEST_F(ZorbProgramTest, UsageErrorsExitWithTwoAndTheUsageText) {
  static const std::vector<std::string> cases[] = {
      {"--bogus"},
      {"--backend"},
      {"--backend", "ftp://127.0.0.1:21"},
      {"--backend", "http://127.0.0.1:1/api?x=1"},
      {"first", "second"},
      {"session", "a prompt"},
      {"--sign-in-google", "alice@example.com"},
      {"\xff not UTF-8"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    Ran ran = run(arguments);
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.err.find("usage: zorb"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(home_ / "Keychain"));  // nothing started
  }
}

TEST_F(ZorbProgramTest, ImagineWritesTheFeedsPicturesAndAFailureToastExitsOne) {
  const fs::path out = home_ / "pictures";
  Ran ran = run({"imagine", "a red fox in the snow", "--out", out.string(), "--more", "--save"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("connection: connected"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("prompt: a red fox in the snow (request "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("100% http://127.0.0.1:"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("saved: "), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    auto reader = media::MediaReader::open(entry.path());
    ASSERT_TRUE(reader.ok()) << entry.path();
    EXPECT_GT((*reader)->info().width, 0);
  }
  // Every finished picture of the page (the feed fills the screen with a
  // second row of its own), then four more for --more.
  auto wrote = [](const std::string& text) {
    int n = 0;
    for (auto at = text.find("wrote: "); at != std::string::npos; at = text.find("wrote: ", at + 1)) ++n;
    return n;
  };
  const auto more = ran.out.find("more: a red fox in the snow\n");
  ASSERT_NE(more, std::string::npos) << ran.out;
  EXPECT_GE(wrote(ran.out.substr(0, more)), 4) << ran.out;
  EXPECT_EQ(wrote(ran.out.substr(more)), 4) << ran.out;
  EXPECT_EQ(pictures, wrote(ran.out));

  Ran limited = run({"imagine", "a fox [fault:error:rate_limit_exceeded]", "--out", out.string()});
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.out.find("toast: "), std::string::npos) << limited.out;

  Ran usage = run({"imagine", "a fox"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: zorb imagine"), std::string::npos) << usage.err;
}

TEST_F(ZorbProgramTest, ImagineWritesNewFilesNeverThroughALinkNorOverAnotherRunsPictures) {
  const fs::path out = home_ / "shared", elsewhere = home_ / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  { std::ofstream(elsewhere / "target") << "theirs"; }
  // A link planted where the first picture goes.
  fs::create_symlink(elsewhere / "target", out / "picture-1.png");
  // Two runs into the folder at once, each with a home of its own.
  Running first(home_, {"imagine", "a red fox", "--out", out.string()}, {}, "", false);
  Running second(home_ / "second", {"imagine", "a grey wolf", "--out", out.string()}, {}, "", false);
  const Ran a = first.finish(), b = second.finish();
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(testing::holdsNoLogLine(a.out));
  EXPECT_TRUE(testing::holdsNoLogLine(b.out));
  std::ifstream target(elsewhere / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "theirs");
  EXPECT_TRUE(fs::is_symlink(out / "picture-1.png"));
  std::set<std::string> written;
  int lines = 0;
  for (const std::string* text : {&a.out, &b.out}) {
    for (auto at = text->find("wrote: "); at != std::string::npos; at = text->find("wrote: ", at + 1)) {
      ++lines;
      written.insert(text->substr(at + 7, text->find('\n', at) - at - 7));
    }
  }
  EXPECT_GE(lines, 8);
  EXPECT_EQ(static_cast<int>(written.size()), lines) << "two runs wrote one name";
  EXPECT_FALSE(written.contains((out / "picture-1.png").string()));
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.is_symlink() || entry.path().extension() != ".png") continue;
    ++pictures;
    EXPECT_TRUE(written.contains(entry.path().string())) << entry.path();
    auto reader = media::MediaReader::open(entry.path());
    ASSERT_TRUE(reader.ok()) << entry.path();
    EXPECT_GT((*reader)->info().width, 0);
  }
  EXPECT_EQ(pictures, lines);
}

TEST_F(ZorbProgramTest, ImagineTakesASpokenPromptThatTheFeedTranscribes) {
  const fs::path out = home_ / "spoken";
  Ran ran = run({"imagine", "--speak", "a story about the ocean", "--out", out.string()});
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  const auto at = ran.out.find("transcript: ");
  ASSERT_NE(at, std::string::npos) << ran.out;
  const std::string heard = ran.out.substr(at + 12, ran.out.find('\n', at) - at - 12);
  EXPECT_FALSE(heard.empty());
  // The accepted transcript is the prompt whose pictures come.
  EXPECT_NE(ran.out.find("prompt: " + heard + " (spoken)\n"), std::string::npos) << ran.out;
  EXPECT_TRUE(fs::exists(out / "picture-1.png")) << ran.out;

  Ran both = run({"imagine", "a fox", "--speak", "a fox", "--out", out.string()});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("a prompt or --speak"), std::string::npos) << both.err;
}

TEST_F(ZorbProgramTest, ImagineMakesAVideoWithItsTracksAndEditsAPicture) {
  const fs::path out = home_ / "video";
  Ran ran = run({"imagine", "a lighthouse", "--out", out.string(), "--video", "--speech", "hello there", "--edit",
                 "make the sky purple"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("video: http://127.0.0.1:"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("edit: http://127.0.0.1:"), std::string::npos) << ran.out;
  // The store's progress lines of the turns are log lines, not output.
  EXPECT_EQ(ran.out.find("video streamed"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("video progress"), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  auto video = media::MediaReader::open(out / "video.mp4");
  ASSERT_TRUE(video.ok());
  EXPECT_TRUE((*video)->info().hasVideo);
  EXPECT_FALSE((*video)->info().hasAudio);
  // The video shows the first picture: its last frame has the picture's colours.
  auto meanColour = [](const media::DecodedFrame& frame) {
    std::array<double, 3> sum{};
    for (std::size_t i = 0; i + 3 < frame.bgra.size(); i += 4) {
      for (int c = 0; c < 3; ++c) sum[c] += frame.bgra[i + c];
    }
    const double n = static_cast<double>(frame.bgra.size() / 4);
    return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  auto frames = (*video)->decodeVideo();
  auto still = media::MediaReader::open(out / "picture-1.png");
  ASSERT_TRUE(frames.ok() && !frames->empty() && still.ok());
  auto stillFrames = (*still)->decodeVideo();
  ASSERT_TRUE(stillFrames.ok() && !stillFrames->empty());
  const auto shown = meanColour(frames->back());
  const auto expected = meanColour(stillFrames->front());
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shown[c], expected[c], 12) << c;
  // The tone and the spoken text, mixed into the merged file, cut at the video's end.
  EXPECT_TRUE(fs::exists(out / "track-1.flac"));
  EXPECT_TRUE(fs::exists(out / "track-2.flac"));
  auto merged = media::MediaReader::open(out / "video-merged.mp4");
  ASSERT_TRUE(merged.ok());
  EXPECT_TRUE((*merged)->info().hasAudio);
  EXPECT_NEAR((*merged)->info().durationSeconds, (*video)->info().durationSeconds, 0.2);
  auto edited = media::MediaReader::open(out / "edit-1.png");
  ASSERT_TRUE(edited.ok());
  EXPECT_GT((*edited)->info().width, 0);

  Ran usage = run({"imagine", "a lighthouse", "--out", out.string(), "--speech", "hello"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--speech goes with --video"), std::string::npos) << usage.err;
}

TEST_F(ZorbProgramTest, ImagineOpensAPictureInTheViewerDrawsItAndSavesItsMergedVideo) {
  const fs::path out = home_ / "viewer", png = home_ / "viewer-png";
  Ran ran = run({"imagine", "a heron at dawn", "--out", out.string(), "--video", "--edit", "make it snow", "--open", "1",
                 "--png-viewer", png.string(), "--save-to-photos"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  for (const char* state : {"picture", "zoomed", "uploading", "error", "video", "speech", "nested", "unfavorite",
                            "share-sheet", "edit-conversation"}) {
    const fs::path file = png / (std::string("viewer-") + state + "-phone-dark.png");
    EXPECT_NE(ran.out.find("wrote: " + file.string()), std::string::npos) << file;
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  // The shown video, merged with its selected track, is in the photo library folder.
  const auto saved = ran.out.find("saved: ");
  ASSERT_NE(saved, std::string::npos) << ran.out;
  const std::string path = ran.out.substr(saved + 7, ran.out.find('\n', saved) - saved - 7);
  EXPECT_NE(path.find("PhotoLibrary"), std::string::npos) << path;
  auto video = media::MediaReader::open(path);
  ASSERT_TRUE(video.ok()) << path;
  EXPECT_TRUE((*video)->info().hasVideo);
  EXPECT_TRUE((*video)->info().hasAudio);
  EXPECT_NEAR((*video)->info().durationSeconds, 2.0, 0.2);
  EXPECT_NE(ran.out.find("probe: "), std::string::npos);
  // The tablet shows the viewer's narrow content (the gate is on for the run).
  EXPECT_NE(ran.out.find("viewer: tablet-dark media 162,0 700x700"), std::string::npos) << ran.out;

  Ran usage = run({"imagine", "a heron", "--out", out.string(), "--save-to-photos"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--save-to-photos goes with --open"), std::string::npos) << usage.err;
}

TEST_F(ZorbProgramTest, ImagineDrawsTheImagePageAndRunsItsPickerAndCameraUploads) {
  const fs::path out = home_ / "tab-pictures", feed = home_ / "feed", bar = home_ / "bar";
  const std::vector<std::tuple<std::string, fs::path, std::vector<std::string>>> expected = {
      {"--png-feed", feed, {"feed-initial", "feed-prompt", "feed-camera-popover", "feed-lightbox"}},
      {"--png-input", bar, {"input-connected", "input-focused", "input-typed"}}};
  for (const auto& [option, folder, states] : expected) {
    Ran ran = run({"imagine", "a blue heron", "--out", out.string(), option, folder.string()});
    ASSERT_EQ(ran.status, 0) << option << ran.err;
    EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
    for (const auto& state : states) {
      for (const auto& [look, width] : std::vector<std::pair<std::string, int>>{
               {"phone-light", 780}, {"phone-dark", 780}, {"tablet-light", 1024}, {"tablet-dark", 1024}}) {
        const fs::path file = folder / (state + "-" + look + ".png");
        EXPECT_NE(ran.out.find("wrote: " + file.string()), std::string::npos) << file;
        auto reader = media::MediaReader::open(file);
        ASSERT_TRUE(reader.ok()) << file;
        EXPECT_EQ((*reader)->info().width, width) << file;
      }
    }
  }

  // Two pictures through the photo picker (the bulk upload) and one through
  // the camera (the single upload in its lightbox), each starting its video.
  const std::string first = (out / "picture-1.png").string(), second = (out / "picture-2.png").string();
  Ran picked = run({"imagine", "a red fox", "--out", (home_ / "more").string(), "--pick", first, second, "--camera",
                    (out / "picture-3.png").string()});
  ASSERT_EQ(picked.status, 0) << picked.err;
  EXPECT_TRUE(testing::holdsNoLogLine(picked.out));
  EXPECT_NE(picked.out.find("picked: 2\n"), std::string::npos) << picked.out;
  auto count = [&](const std::string& text) {
    int n = 0;
    for (auto at = picked.out.find(text); at != std::string::npos; at = picked.out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("(zorb_ios_photo_library)\n"), 2) << picked.out;
  EXPECT_EQ(count("(zorb_ios_camera)\n"), 1) << picked.out;
  EXPECT_EQ(count("video: http://127.0.0.1:"), 3) << picked.out;
  EXPECT_LT(picked.out.find("overlay: Uploading..."), picked.out.find("item: http://127.0.0.1:")) << picked.out;
  EXPECT_NE(picked.out.find("item: http://127.0.0.1:"), std::string::npos) << picked.out;

  Ran usage = run({"imagine", "a fox", "--out", out.string(), "--png-feed"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--png-feed needs a value"), std::string::npos) << usage.err;
  Ran noPictures = run({"imagine", "a fox", "--out", out.string(), "--pick", "--save"});
  EXPECT_EQ(noPictures.status, 2);
  EXPECT_NE(noPictures.err.find("--pick needs at least one picture"), std::string::npos) << noPictures.err;
}

TEST_F(ZorbProgramTest, TheAppsImagePageRunsOnItsEngineAgainstTheEnvironmentsFeed) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  devbackend::DevWebServer web;
  auto feed = backend.makeLumoraFeedPeer();
  feed->serveOn(web);
  ASSERT_TRUE(web.start());
  backend.serveReplyMedia(web);
  ASSERT_EQ(run({"session", "--sign-in-google", "--backend", address(backend)}, {}, "ann@example.com\n").status, 0);
  const fs::path png = fs::path(ZORB_BUILD_DIR) / "renders" / "app" / "image-page.png";
  fs::create_directories(png.parent_path());
  Ran ran = run({"open", "--open-url", "orda-zorb://lumora", "--backend", address(backend), "--png", png.string()},
                {{"ZORB_IMAGE_FEED_URL", web.webSocketURL("/ws/lumora/listen")}});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("screen: main\n"), std::string::npos) << ran.out;
  // The page in front connected the engine's feed with the session's
  // credentials and listed the public posts of its initial feed.
  EXPECT_EQ(feed->upgradesAccepted(), 1) << ran.err;
  const auto paths = backend.receivedPaths();
  EXPECT_NE(std::find_if(paths.begin(), paths.end(), [](const std::string& p) { return p.ends_with("ListMediaPosts"); }),
            paths.end());
  // The engine's progress lines go to the log, never to the output.
  EXPECT_NE(ran.err.find("image_feed_websocket_connect_start"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.out.find("image_feed_websocket_connect_start"), std::string::npos) << ran.out;
  auto drawn = media::MediaReader::open(png);
  ASSERT_TRUE(drawn.ok());
  EXPECT_GT((*drawn)->info().width, 0);
}

TEST_F(ZorbProgramTest, ImagineDrawsTheLibraryAndSharesToTheSocialApp) {
  const fs::path out = home_ / "imagine-library", png = home_ / "library-png";
  Ran ran = run({"imagine", "a fox & a hare = friends", "--out", out.string(), "--save", "--png-library", png.string(),
                 "--share", "vane"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  for (const char* name : {"library-phone.png", "library-tablet.png", "tiles-phone-light.png", "tiles-tablet-dark.png"}) {
    EXPECT_NE(ran.out.find("wrote: " + (png / name).string()), std::string::npos) << ran.out;
    auto reader = media::MediaReader::open(png / name);
    ASSERT_TRUE(reader.ok()) << name;
    EXPECT_EQ((*reader)->info().width, std::string(name).find("tablet") != std::string::npos ? 2048 : 780) << name;
  }
  // The deep link carries the prompt and the post link as query values.
  const std::size_t opened = ran.out.find("opened: quillet://post?text=");
  ASSERT_NE(opened, std::string::npos) << ran.out;
  const std::string link = ran.out.substr(opened, ran.out.find('\n', opened) - opened);
  EXPECT_NE(link.find("fox%20%26%20a%20hare%20%3D%20friends"), std::string::npos) << link;
  EXPECT_NE(link.find("&asset_id="), std::string::npos) << link;
  EXPECT_NE(link.find("&post_link=http"), std::string::npos) << link;
  EXPECT_NE(ran.out.find("event: image_feed_media_shared"), std::string::npos) << ran.out;

  Ran usage = run({"imagine", "a fox", "--out", out.string(), "--share", "nowhere"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--share takes vane, instagram, tiktok, copy or more"), std::string::npos) << usage.err;
}

TEST_F(ZorbProgramTest, DictationPrintsWhatTheSoundFileSays) {
  auto speech = devbackend::synthesizeSpeech("tell me a story about the ocean", 24000, 130);
  ASSERT_TRUE(speech.ok());
  std::vector<float> padded(12000, 0.0f);
  padded.insert(padded.end(), speech->samples.begin(), speech->samples.end());
  const fs::path wav = home_ / "speech.wav";
  fs::create_directories(home_);
  ASSERT_TRUE(audio::AudioFile::write(wav.string(), *audio::PcmBuffer::mono(24000, padded)).ok());
  Ran ran = run({"dictate", wav.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // PocketSphinx hears synthetic speech roughly: some of the words.
  int heard = 0;
  for (const char* word : {"tell", "me", "story", "about", "the", "ocean"}) heard += ran.out.find(word) != std::string::npos;
  EXPECT_GE(heard, 2) << ran.out;

  std::ofstream(home_ / "junk.wav") << "not sound";
  Ran bad = run({"dictate", (home_ / "junk.wav").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("not a readable sound file"), std::string::npos) << bad.err;
}

TEST_F(ZorbProgramTest, CompanionClipExportsTheSpokenFileWithTheCharacter) {
  auto speech = devbackend::synthesizeSpeech("hello there, it is nice to meet you", 24000, 150);
  ASSERT_TRUE(speech.ok());
  fs::create_directories(home_);
  const fs::path wav = home_ / "reply.wav", clip = home_ / "clip.mp4", png = home_ / "puppet.png";
  ASSERT_TRUE(audio::AudioFile::write(wav.string(), *audio::PcmBuffer::mono(24000, speech->samples)).ok());
  Ran ran = run({"companion-clip", clip.string(), "--audio", wav.string(), "--png", png.string()});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("companion clip: " + clip.string()), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  // The engine's and the encoders' chatter stays in the app's log or quiet.
  EXPECT_TRUE(testing::holdsOnlyPrefixedLines(ran.err)) << ran.err;
  auto reader = media::MediaReader::open(clip);
  ASSERT_TRUE(reader.ok()) << reader.error().describe();
  const auto& info = (*reader)->info();
  EXPECT_TRUE(info.hasVideo);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_NEAR(info.frameRate, 30, 0.01);
  // The review holds the speech and what the character idled around it.
  EXPECT_GE(info.audioDurationSeconds, static_cast<double>(speech->samples.size()) / 24000 - 0.05);
  EXPECT_TRUE(fs::file_size(png) > 1000);

  Ran bad = run({"companion-clip", (home_ / "no-folder" / "clip.mp4").string(), "--audio", wav.string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot write the clip"), std::string::npos) << bad.err;
  Ran junk = run({"companion-clip", clip.string(), "--audio", (home_ / "missing.wav").string()});
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("cannot read"), std::string::npos) << junk.err;
}

// What the clip share job printed: the review's length, each caption burned
// in (by frame of the clip) and everything heard.
struct SharedClip {
  double clipSeconds = -1;
  double reviewSeconds = -1;
  // "clip: PATH (N s of speech, ...)": how long the companion speaks in it.
  double speechSeconds = -1;
  std::vector<std::pair<int, int>> captionFrames;
  std::string heard;
  bool captioned = false;
};

SharedClip readSharedClip(const std::string& out) {
  SharedClip clip;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "clip length: %lf s of a %lf s review", &clip.clipSeconds, &clip.reviewSeconds) == 2) {
      continue;
    }
    int first = 0, last = 0;
    if (std::sscanf(line.c_str(), "caption: frames %d-%d:", &first, &last) == 2) clip.captionFrames.emplace_back(first, last);
    if (line.starts_with("heard: ")) clip.heard += line.substr(7) + " ";
    if (line.starts_with("clip: ") && line.ends_with(", captioned)")) clip.captioned = true;
    if (const auto at = line.rfind(" ("); line.starts_with("clip: ") && at != std::string::npos) {
      std::sscanf(line.c_str() + at, " (%lf s of speech", &clip.speechSeconds);
    }
  }
  return clip;
}

// Bright caption pixels of each frame of `shared` that the same frame of
// `plain` lacks, in the lower half; the picture above must be the same.
std::vector<int> captionPixels(const std::vector<media::DecodedFrame>& plain,
                               const std::vector<media::DecodedFrame>& shared) {
  std::vector<int> counts;
  for (std::size_t i = 0; i < std::min(plain.size(), shared.size()); ++i) {
    const auto& a = plain[i];
    const auto& b = shared[i];
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.width != b.width || a.height != b.height) return counts;
    double upper = 0;
    int caption = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4 + 1;
        const int delta = static_cast<int>(b.bgra[at]) - static_cast<int>(a.bgra[at]);
        if (y < a.height / 2) {
          upper += std::abs(delta);
        } else if (b.bgra[at] > 200 && delta > 60) {
          ++caption;
        }
      }
    }
    EXPECT_LT(upper / (a.width * (a.height / 2)), 4) << "frame " << i << ": the picture above the captions differs";
    counts.push_back(caption);
  }
  return counts;
}

// The clip share sheet's flow end to end, after a companion call against
// the development backend: the user's voice into the microphone, the
// companion's reply from the realtime peer over the socket, reviewed,
// trimmed into the reply, captioned and saved (and saved once before the
// captions, for the picture without them).
// The clip lasts the trim; captions are burned in the lower band on exactly
// the frames they are due, the first frame showing the trim start's; the
// spoken words are heard. With speech recognition denied, or in a language
// without a speech model, the same clip comes out without captions.
TEST_F(ZorbProgramTest, ClipShareTrimsCaptionsAndSavesTheCall) {
  const std::string userWords = "what is the weather like";
  const std::string replyWords = "the weather is nice today and we can go for a walk in the park";
  auto user = devbackend::synthesizeSpeech(userWords, 24000, 140);
  auto reply = devbackend::synthesizeSpeech(replyWords, 24000, 140);
  ASSERT_TRUE(user.ok() && reply.ok());
  fs::create_directories(home_);
  const fs::path userWav = home_ / "user.wav", replyWav = home_ / "reply.wav";
  ASSERT_TRUE(audio::AudioFile::write(userWav.string(), *audio::PcmBuffer::mono(24000, user->samples)).ok());
  ASSERT_TRUE(audio::AudioFile::write(replyWav.string(), *audio::PcmBuffer::mono(24000, reply->samples)).ok());
  const double replySeconds = static_cast<double>(reply->samples.size()) / 24000;
  // Each share holds a real-time call, so the runs go side by side, each
  // with a home of its own.
  auto startShare = [&](const fs::path& clip, std::vector<std::string> extra,
                        std::map<std::string, std::string> env = {}) {
    std::vector<std::string> arguments = {"clip-share", clip.string(), "--audio", replyWav.string(), "--user-audio",
                                          userWav.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const fs::path home = home_ / ("home-" + clip.stem().string());
    return Running(home, std::move(arguments), std::move(env), "", false);
  };

  // The trim starts inside the reply and ends just after it: around the end
  // of the review's last words, wherever each run's call put them.
  const double from = -0.6 * replySeconds, to = 0.4;
  char trim[64];
  std::snprintf(trim, sizeof trim, "%.3f:%.3f", from, to);
  const fs::path french = home_ / "french.mp4", captioned = home_ / "captioned.mp4", denied = home_ / "denied.mp4",
                 plain = home_ / "plain.mp4";
  // A trim past the review's end fails once the call is reviewed and leaves
  // a clip already at its path as it was.
  const fs::path earlier = home_ / "earlier.mp4";
  std::ofstream(earlier, std::ios::binary) << "an earlier clip";
  const auto earlierSize = fs::file_size(earlier);
  // No speech model for French: the whole review, without captions.
  Running foreignSharing = startShare(french, {}, {{"LANG", "fr_FR.UTF-8"}});
  Running sharing = startShare(captioned, {"--trim", trim, "--uncaptioned", plain.string()});
  // Without recognition there are no last words to trim around: the same
  // length from the review's start.
  char fromStart[64];
  std::snprintf(fromStart, sizeof fromStart, "1:%.3f", 1 + to - from);
  Running refusing = startShare(denied, {"--trim", fromStart}, {{"ZORB_PERMISSION_SPEECH", "denied"}});
  Running trimmingLate = startShare(earlier, {"--trim", "500:510"});
  Ran foreign = foreignSharing.finish();
  Ran shared = sharing.finish();
  Ran refused = refusing.finish();
  Ran late = trimmingLate.finish();

  ASSERT_EQ(foreign.status, 0) << foreign.err;
  EXPECT_TRUE(testing::holdsNoLogLine(foreign.out));
  SharedClip untrimmed = readSharedClip(foreign.out);
  EXPECT_FALSE(untrimmed.captioned) << foreign.out;
  EXPECT_NE(foreign.err.find("no captions: nothing recognised in fr_FR"), std::string::npos) << foreign.err;
  ASSERT_GT(untrimmed.reviewSeconds, replySeconds + 4) << foreign.out;
  // The speech told is what the review holds of the companion's voice: the
  // opening line and most of the reply (its words, not the pauses between),
  // never the quiet seconds after it.
  EXPECT_GT(untrimmed.speechSeconds, 0.5 * replySeconds) << foreign.out;
  EXPECT_LT(untrimmed.speechSeconds, untrimmed.reviewSeconds - 3) << foreign.out;
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("the trim starts after the review's end"), std::string::npos) << late.err;
  EXPECT_EQ(fs::file_size(earlier), earlierSize);
  ASSERT_EQ(shared.status, 0) << shared.err;
  ASSERT_EQ(refused.status, 0) << refused.err;
  EXPECT_TRUE(testing::holdsNoLogLine(shared.out));
  EXPECT_TRUE(testing::holdsNoLogLine(refused.out));
  EXPECT_NE(refused.err.find("no captions: speech recognition is not allowed"), std::string::npos) << refused.err;

  const SharedClip clip = readSharedClip(shared.out);
  ASSERT_TRUE(clip.captioned) << shared.out << shared.err;
  EXPECT_NEAR(clip.clipSeconds, to - from, 1.0 / 30) << shared.out;
  EXPECT_FALSE(readSharedClip(refused.out).captioned);
  // The words spoken, the user's and the companion's, are heard: PocketSphinx
  // hears this synthetic voice roughly, a quarter of the words or more. Each
  // run's review holds the same speech (the companion's first opening line,
  // the user's words, the whole reply: checked below), but where the call's
  // real time put it in the recording still moves what PocketSphinx makes of
  // it ("what is that where i" or "what is the weather like"; "go for a walk
  // in the car" or "go there and walk in the park"): a run hears 9 to 14 of
  // the 16 words.
  // A caption keeps its last two words together with a no-break space.
  std::string heardWords = clip.heard;
  for (std::size_t at = heardWords.find("\u00A0"); at != std::string::npos; at = heardWords.find("\u00A0", at)) {
    heardWords.replace(at, std::string_view("\u00A0").size(), " ");
  }
  std::set<std::string> spoken, heard;
  std::istringstream said(userWords + " " + replyWords), recognised(heardWords);
  for (std::string word; said >> word;) spoken.insert(word);
  for (std::string word; recognised >> word;) heard.insert(word);
  int known = 0;
  for (const std::string& word : spoken) known += heard.count(word) ? 1 : 0;
  EXPECT_GE(known * 4, static_cast<int>(spoken.size())) << clip.heard;

  // The reply came from the peer over the realtime socket, and each call's
  // review holds all of it.
  EXPECT_NE(shared.err.find("companion call: heard \""), std::string::npos) << shared.err;
  for (const Ran* call : {&shared, &refused, &foreign}) {
    EXPECT_NE(call->err.find("review: holds the reply whole"), std::string::npos) << call->err;
  }

  auto sharedReader = media::MediaReader::open(captioned);
  auto plainReader = media::MediaReader::open(plain);
  auto deniedReader = media::MediaReader::open(denied);
  ASSERT_TRUE(sharedReader.ok() && plainReader.ok() && deniedReader.ok());
  EXPECT_TRUE((*sharedReader)->info().hasAudio) << "the audio is copied";
  EXPECT_NEAR((*sharedReader)->info().durationSeconds, to - from, 1.0 / 30 + 0.03);
  EXPECT_NEAR((*plainReader)->info().durationSeconds, to - from, 1.0 / 30 + 0.03);
  EXPECT_NEAR((*deniedReader)->info().durationSeconds, to - from, 1.0 / 30 + 0.03);
  auto sharedFrames = (*sharedReader)->decodeVideo();
  auto plainFrames = (*plainReader)->decodeVideo();
  ASSERT_TRUE(sharedFrames.ok() && plainFrames.ok());
  EXPECT_NEAR(static_cast<double>(sharedFrames->size()), (to - from) * 30, 1.01);
  const std::vector<int> pixels = captionPixels(*plainFrames, *sharedFrames);
  ASSERT_FALSE(pixels.empty());
  auto due = [&](int frame) {
    for (auto [first, last] : clip.captionFrames) {
      if (frame >= first && frame <= last) return true;
    }
    return false;
  };
  ASSERT_TRUE(due(0)) << "the trim start falls inside a caption:\n" << shared.out;
  for (int frame = 0; frame < static_cast<int>(pixels.size()); ++frame) {
    if (due(frame)) {
      EXPECT_GT(pixels[frame], 150) << "frame " << frame << " lacks its caption";
    } else {
      EXPECT_EQ(pixels[frame], 0) << "frame " << frame << " shows a caption that is not due";
    }
  }

  // Bad input fails clearly and leaves the earlier clip as it was.
  const auto sizeBefore = fs::file_size(captioned);
  Ran junk = run({"clip-share", captioned.string(), "--audio", (home_ / "missing.wav").string()});
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("cannot read"), std::string::npos) << junk.err;
  EXPECT_EQ(fs::file_size(captioned), sizeBefore) << "the earlier clip is left as it was";
  Ran nowhere = run({"clip-share", (home_ / "no-folder" / "clip.mp4").string(), "--audio", replyWav.string()});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot write the clip"), std::string::npos) << nowhere.err;
}

// The companion screens after a real call with Mirel against the
// development backend: every screen and state in four looks, the grid of the
// configured companions the user may see (all four: the person gave an
// adult's year of birth on the way in, so the 18+ one shows too), the
// clip share sheet over the call's review (the engine's picture behind the
// trim bar and Save), the captions recognised from the call.
TEST_F(ZorbProgramTest, CompanionScreensFollowARealCall) {
  const fs::path dir = fs::path(ZORB_RENDERS_DIR) / "companion-screens";
  fs::remove_all(dir);
  // A call, speech recognition, an export and a hundred pictures.
  Ran ran = start({"companion-screens", dir.string()}).finish(std::chrono::seconds(400));
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  EXPECT_NE(ran.err.find("companion call: heard \""), std::string::npos) << ran.err;
  int recognised = 0;
  const auto at = ran.err.find("companion screens: ");
  ASSERT_NE(at, std::string::npos) << ran.err;
  ASSERT_EQ(std::sscanf(ran.err.c_str() + at, "companion screens: %d captions recognised", &recognised), 1);
  EXPECT_GE(recognised, 1) << "the call's speech is captioned";

  std::set<std::string> files;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) files.insert(line);
  const std::vector<std::string> screens = {
      "companion-grid", "companion-tile-downloading", "companions-page-grid", "companions-page-downloading",
      "companions-page-conversation", "companion-editor-outfit", "companion-editor-hair", "companion-editor-stage",
      "companion-clip-share-review", "companion-clip-share-exporting", "companion-clip-captions",
      "companion-clip-export-saving", "companion-clip-export-saved", "companion-clip-export-denied",
      "companion-clip-export-paused", "companion-custom-row-empty", "companion-custom-row-full",
      "companion-download-overlay", "companion-background", "companion-clip-save-button"};
  for (const std::string& screen : screens) {
    for (const char* look : {"phone-light", "phone-dark", "tablet-light", "tablet-dark"}) {
      const std::string file = screen + "-" + look + ".png";
      // Each printed as its path, as the voice screens are.
      EXPECT_TRUE(files.count((dir / file).string())) << file << " not listed";
      const bool phone = std::string(look).starts_with("phone");
      const image::PixelSize expected = phone ? image::PixelSize{780, 1688} : image::PixelSize{2048, 2732};
      EXPECT_EQ(testing::readPictureSize(dir / file), expected) << file;
    }
  }
  auto pixel = [&](const std::string& file, int x, int y) {
    auto image = ui::readImageFile(dir / file);
    const auto& p = *image->pixels();
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
    return std::array<int, 3>{p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
  };
  auto white = [](std::array<int, 3> c) { return c[0] > 245 && c[1] > 245 && c[2] > 245; };
  auto black = [](std::array<int, 3> c) { return c[0] < 10 && c[1] < 10 && c[2] < 10; };
  // The grid on the app's dark Companions page. Phone: two columns, two
  // companions in the second row.
  EXPECT_FALSE(black(pixel("companion-grid-phone-light.png", 195, 1195))) << "a tile in the second row";
  EXPECT_FALSE(black(pixel("companion-grid-phone-light.png", 585, 1195))) << "the fourth tile, the 18+ one";
  // Tablet: three columns, the fourth companion alone in the second row.
  EXPECT_FALSE(black(pixel("companion-grid-tablet-light.png", 1484, 700))) << "a third column";
  EXPECT_FALSE(black(pixel("companion-grid-tablet-light.png", 561, 1355))) << "the fourth tile";
  EXPECT_TRUE(black(pixel("companion-grid-tablet-light.png", 1024, 1355))) << "nothing beside the fourth";
  // The appearance editor rests low on the call: the character shows above
  // its dark sheet in every look.
  EXPECT_FALSE(black(pixel("companion-editor-outfit-phone-light.png", 390, 700))) << "the character above the editor";
  // A sheet is raised above the call: dark, not black.
  const auto sheet = pixel("companion-editor-outfit-phone-light.png", 10, 1660);
  EXPECT_TRUE(sheet[0] < 40 && sheet[1] < 40 && sheet[2] < 40 && !black(sheet)) << "the editor's dark sheet";
  // The review: the engine's picture of Mirel fills the sheet; Save below.
  EXPECT_FALSE(black(pixel("companion-clip-share-review-phone-dark.png", 390, 844)));
  EXPECT_TRUE(white(pixel("companion-clip-share-review-phone-dark.png", 390, 1520))) << "the Save button";
}

TEST_F(ZorbProgramTest, VoiceTurnPrintsTheReplyAndWritesWhatPlayed) {
  auto speech = devbackend::synthesizeSpeech("what is a fox", 24000, 130);
  ASSERT_TRUE(speech.ok());
  std::vector<float> padded(12000, 0.0f);
  padded.insert(padded.end(), speech->samples.begin(), speech->samples.end());
  padded.resize(padded.size() + 24000, 0.0f);
  const fs::path wav = home_ / "question.wav";
  fs::create_directories(home_);
  ASSERT_TRUE(audio::AudioFile::write(wav.string(), *audio::PcmBuffer::mono(24000, padded)).ok());
  const fs::path played = home_ / "reply.wav";
  Ran ran = run({"voice", "--input", wav.string(), "--output", played.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("you: "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("reply: "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("conversation: "), std::string::npos) << ran.out;
  ASSERT_TRUE(fs::exists(played));
  auto file = audio::AudioFile::read(played.string());
  ASSERT_TRUE(file.ok());
  EXPECT_GT((*file)->durationSeconds(), 0.5);

  Ran typed = run({"voice", "--text", "hello there", "--output", (home_ / "typed.wav").string()});
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_NE(typed.out.find("reply: " + devbackend::replyText("hello there")), std::string::npos) << typed.out;

  // The camera films its pattern while the reply comes.
  Ran filmed = run({"voice", "--text", "what do you see", "--camera", "pattern", "--output", (home_ / "seen.wav").string()});
  EXPECT_EQ(filmed.status, 0) << filmed.err;
  EXPECT_NE(filmed.out.find("reply: "), std::string::npos) << filmed.out;
  const auto at = filmed.out.find("camera: ");
  ASSERT_NE(at, std::string::npos) << filmed.out;
  EXPECT_GT(std::stoi(filmed.out.substr(at + 8)), 0) << filmed.out;
  Ran blind = run({"voice", "--text", "hi", "--camera", (home_ / "no-such-folder").string(), "--output", (home_ / "x.wav").string()});
  EXPECT_EQ(blind.status, 1);
  EXPECT_NE(blind.err.find("neither \"pattern\" nor a folder"), std::string::npos) << blind.err;
}

// A voice turn whose connection is lost ends at once with the reason, not
// after the minute a reply may take: the peer closing the connection halfway
// through the reply (1011) or dropping it there, a frame that is not UTF-8,
// and a peer that leaves the session's configuration unanswered. Each peer
// is the development backend's own, on loopback, with its fault.
TEST_F(ZorbProgramTest, AVoiceTurnEndsAtOnceWithTheReasonWhenItsConnectionIsLost) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  using Faults = devbackend::RealtimeVoicePeer::Faults;
  static const struct {
    const char* name;
    Faults faults;
    const char* reason;
  } cases[] = {
      {"closed", {.closeMidReply = 1011}, "the voice server closed the connection (1011 server error)"},
      {"dropped", {.dropMidReply = true}, "the connection to the voice server broke: The network connection was lost."},
      {"garbled", {.invalidUtf8MidReply = true}, "the connection to the voice server broke"},
      {"silent", {.ignoreSessionUpdates = true}, "the voice server did not answer in 15 seconds"},
  };
  struct Peer {
    std::unique_ptr<devbackend::DevWebServer> web = std::make_unique<devbackend::DevWebServer>();
    std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  };
  std::vector<Peer> peers;
  std::vector<Running> runs;
  peers.reserve(std::size(cases));
  runs.reserve(std::size(cases));
  // Side by side, each with a home of its own.
  for (const auto& c : cases) {
    Peer& p = peers.emplace_back();
    p.peer = backend.makeRealtimeVoicePeer({.faults = c.faults});
    p.peer->serveOn(*p.web);
    ASSERT_TRUE(p.web->start());
    const fs::path home = home_ / c.name;
    runs.emplace_back(home,
                      std::vector<std::string>{"voice", "--text", "hello there", "--output", (home / "x.wav").string(),
                                               "--backend", address(backend), "--voice-url", p.web->webSocketURL("/realtime")},
                      std::map<std::string, std::string>{}, "", false);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Ran ran = runs[i].finish();
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("zorb: voice: " + std::string(cases[i].reason)), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("no reply in time"), std::string::npos) << ran.err;
  }
}

TEST_F(ZorbProgramTest, ReadAloudWritesWhatThePlayedReplySounded) {
  const fs::path wav = home_ / "reply.wav";
  Ran ran = run({"--read-aloud", wav.string(), "Tell me something short"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("final: "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("read aloud: " + wav.string()), std::string::npos) << ran.out;
  auto played = audio::AudioFile::read(wav.string());
  ASSERT_TRUE(played.ok()) << played.error().message();
  EXPECT_GT((*played)->durationSeconds(), 0.5);
  float peak = 0;
  for (float s : (*played)->samples(0)) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f);
}

TEST_F(ZorbProgramTest, TheMainJobSendsTheRequestTheChatViewModelBuildsForTheSameComposition) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  const std::string prompt = "Compare https://example.com/a with the second page";
  // The program, as a person runs it.
  Ran ran = run({"--backend", address(backend), prompt});
  ASSERT_EQ(ran.status, 0) << ran.err;
  ASSERT_EQ(backend.receivedAddResponseRequests().size(), 1u);

  // The app in this process, in the same home (the account and the answers
  // the run gave on the way), its chat view model sending the same
  // composition through its own send path.
  auto appHome = foundation::AppHome::open(home_);
  ASSERT_TRUE(appHome) << appHome.error().describe();
  auto defaults = foundation::UserDefaults::open(appHome->documents() / "settings.json");
  ASSERT_TRUE(defaults);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts);
  runtime::MainLoop loop;
  ui::UiThread::bindToCurrentThread();
  auto origin = tools::parseBackendOrigin(address(backend));
  ASSERT_TRUE(origin);
  auto started = tools::startAppRun(loop, *appHome, **defaults, {.backend = *origin, .fonts = fonts->get()});
  ASSERT_TRUE(started) << started.error().describe();
  std::unique_ptr<tools::AppRun> appRun = std::move(*started);
  bool sent = false;
  std::string failure;
  loop.async([&] {
    runtime::spawnDetached(loop, [](tools::AppRun& run, std::string prompt, bool& sent, std::string& failure,
                                    devbackend::DevBackend& backend, runtime::MainLoop& loop) -> runtime::Task<void> {
      run.launch();
      auto signedIn = co_await tools::signInAsAPersonWould(run);
      if (!signedIn) {
        failure = signedIn.error().describe();
      } else {
        models::Composition composition;
        composition.text = prompt;
        runtime::spawnDetached(loop, run.app->chat()->sendComposition(composition, false));
        sent = co_await run.waitUntil(
            [&] {
              tools::answerAppPrompts(run);
              return backend.receivedAddResponseRequests().size() == 2;
            },
            std::chrono::seconds(60));
      }
      loop.stop();
    }(*appRun, prompt, sent, failure, backend, loop));
  });
  loop.run();
  appRun.reset();
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_TRUE(sent);

  const auto requests = backend.receivedAddResponseRequests();
  zorb_api::AddResponseRequest fromJob, fromChat;
  ASSERT_TRUE(fromJob.ParseFromString(requests[0]));
  ASSERT_TRUE(fromChat.ParseFromString(requests[1]));
  // Each conversation has an id of its own; every other field is the same.
  EXPECT_FALSE(fromJob.conversation_id().empty());
  fromJob.clear_conversation_id();
  fromChat.clear_conversation_id();
  std::string difference;
  google::protobuf::util::MessageDifferencer differ;
  differ.ReportDifferencesToString(&difference);
  EXPECT_TRUE(differ.Compare(fromChat, fromJob)) << difference;
  EXPECT_EQ(fromJob.message(), prompt);
  EXPECT_EQ(fromJob.webpage_urls_size(), 1);
  EXPECT_TRUE(fromJob.enable_image_streaming());
}

TEST_F(ZorbProgramTest, TwoDashesEndTheOptions) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  Ran ran = run({"--backend", address(backend), "--", "--not-an-option"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("final: Hello! You said: --not-an-option"), std::string::npos) << ran.out;
}

TEST_F(ZorbProgramTest, AChosenModelIsPickedFromTheBackendListAndAskedFor) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  // The effort marker makes the reply say which model the request named.
  Ran ran = run({"--backend", address(backend), "--model", "Expert", "Plan it [effort:high]"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("model: zorb-4-expert\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("Arrived: model zorb-4-expert"), std::string::npos) << ran.out;
}

TEST_F(ZorbProgramTest, TheToolbarPicturesComeAfterARealTurnInEveryLook) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zorb-toolbar-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  Ran ran = run({"toolbar", dir.string(), "--backend", address(backend)});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("44 toolbar pictures written"), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  // The sign-ins on the way are steps of the drawing, not what it reports.
  EXPECT_EQ(ran.out.find("session: "), std::string::npos) << ran.out;
  for (const char* state : {"presets", "typeaheads", "follow-ups", "model-menu", "model-popover", "supplementary",
                            "supplementary-photos", "read-aloud-loading", "read-aloud-playing", "read-aloud-paused", "read-aloud-failed"}) {
    for (const char* look : {"phone-light", "phone-dark", "tablet-light", "tablet-dark"}) {
      const auto file = dir / (std::string("toolbar-") + state + "-" + look + ".png");
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "index.html"));
  std::filesystem::remove_all(dir);
}

// The opening screen is the scene's first picture: the run ends there,
// having sent no turn and opened no companion page that it does not show.
TEST_F(ZorbProgramTest, TheOpeningScreenIsDrawnWithoutTheTurnsItDoesNotShow) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  const fs::path png = home_ / "opening.png";
  Ran ran = run({"screens", "--png", png.string(), "--backend", address(backend)});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(fs::exists(png));
  EXPECT_TRUE(backend.receivedAddResponseRequests().empty());
  for (const std::string& path : backend.receivedPaths()) {
    EXPECT_EQ(path.find("Companion"), std::string::npos) << path;
  }
}

TEST_F(ZorbProgramTest, TheSignInTokenComesFromTheEnvironmentOrStandardInput) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  Ran fromInput = run({"session", "--sign-in-google", "--backend", address(backend)}, {}, "ann@example.com\n");
  EXPECT_EQ(fromInput.status, 0) << fromInput.err;
  EXPECT_NE(fromInput.out.find("session: signed in with google\n"), std::string::npos) << fromInput.out;
  // The session survives a restart (the backend still knows it).
  Ran again = run({"session", "--backend", address(backend)});
  EXPECT_NE(again.out.find("session: signed in with google (stored)"), std::string::npos) << again.out;

  fs::remove_all(home_);
  Ran fromEnvironment = run({"session", "--sign-in-google", "--backend", address(backend)},
                            {{"ZORB_GOOGLE_ID_TOKEN", "bob@example.com"}});
  EXPECT_NE(fromEnvironment.out.find("session: signed in with google\n"), std::string::npos) << fromEnvironment.out;

  fs::remove_all(home_);
  Ran neither = run({"session", "--sign-in-google", "--backend", address(backend)});
  EXPECT_EQ(neither.status, 2);
  EXPECT_NE(neither.err.find("ZORB_GOOGLE_ID_TOKEN"), std::string::npos) << neither.err;
}

TEST_F(ZorbProgramTest, TheSidebarListsASeededHistoryAndSearchesIt) {
  Ran listed = run({"sidebar", "--sign-in-google", "--seed-conversations", "30"}, {{"ZORB_GOOGLE_ID_TOKEN", "ann@example.com"}});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Pinned\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Conversations\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("#30  |  "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("[audio]"), std::string::npos) << listed.out;

  fs::remove_all(home_);
  Ran searched = run({"sidebar", "--sign-in-google", "--seed-conversations", "30", "--search", "no such words"},
                     {{"ZORB_GOOGLE_ID_TOKEN", "ann@example.com"}});
  EXPECT_EQ(searched.status, 0) << searched.err;
  EXPECT_NE(searched.out.find("No results for 'no such words'\n"), std::string::npos) << searched.out;

  fs::remove_all(home_);
  Ran anonymous = run({"sidebar"});
  EXPECT_EQ(anonymous.status, 0) << anonymous.err;
  EXPECT_NE(anonymous.out.find("sidebar: empty"), std::string::npos) << anonymous.out;
}

// A history that does not load ends the run with the reason, for a failed
// listing and for a session a new backend does not know.
TEST_F(ZorbProgramTest, ASidebarWhoseHistoryDoesNotLoadSaysWhyAndFails) {
  auto first = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
  ASSERT_TRUE(first->start());
  ASSERT_EQ(run({"session", "--sign-in-google", "--backend", address(*first)}, {}, "ann@example.com\n").status, 0);
  first->failNextCalls("ListConversations", 1000, rpc::Code::unavailable);
  Ran failed = run({"sidebar", "--backend", address(*first)});
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_NE(failed.err.find("zorb: sidebar: the history did not load: "), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("planned failure of ListConversations"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.out.find("Conversations\n"), std::string::npos) << failed.out;
  first.reset();

  devbackend::DevBackend second({});
  ASSERT_TRUE(second.start());
  Ran rejected = run({"sidebar", "--backend", address(second)});
  EXPECT_EQ(rejected.status, 1) << rejected.err;
  EXPECT_NE(rejected.err.find("the server rejected the session"), std::string::npos) << rejected.err;
  EXPECT_EQ(rejected.out.find("Conversations\n"), std::string::npos) << rejected.out;
  EXPECT_FALSE(hasItem("authedCredentialsKey"));
}

TEST_F(ZorbProgramTest, AReportOnTheReplyReachesTheBackendAndAFailedOneSaysWhy) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  Ran sent = run({"report", "Too long", "--backend", address(backend), "hello"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_NE(sent.out.find("final: Hello! You said: hello"), std::string::npos) << sent.out;
  EXPECT_NE(sent.out.find("report: sent\n"), std::string::npos) << sent.out;
  const auto reports = backend.receivedIssueReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].report.find("FeedbackType: no_category\nToo long"), std::string::npos) << reports[0].report;
  EXPECT_NE(reports[0].metadata.find("\"responseId\""), std::string::npos) << reports[0].metadata;

  Ran failed = run({"report", "Broken [fault:status:14:service down]", "--backend", address(backend), "hello"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("report: failed: "), std::string::npos) << failed.out;
  EXPECT_EQ(backend.receivedIssueReports().size(), 1u);
}

TEST_F(ZorbProgramTest, ASessionTheServerRejectsIsSignedOutAndTheNextRunStartsAnew) {
  auto first = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
  ASSERT_TRUE(first->start());
  ASSERT_EQ(run({"session", "--sign-in-google", "--backend", address(*first)}, {}, "ann@example.com\n").status, 0);
  ASSERT_TRUE(hasItem("authedCredentialsKey"));
  first.reset();

  // A new backend knows nothing of the session.
  devbackend::DevBackend second({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(second.start());
  Ran rejected = run({"--backend", address(second), "hello"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_NE(rejected.err.find("the server rejected the session"), std::string::npos) << rejected.err;
  EXPECT_EQ(rejected.out.find("final:"), std::string::npos);
  EXPECT_FALSE(hasItem("authedCredentialsKey")) << rejected.out;

  Ran next = run({"--backend", address(second), "hello"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.out.find("session: anonymous account anon-"), std::string::npos) << next.out;
}

TEST_F(ZorbProgramTest, AnAnonymousAccountTheServerRejectsIsSetAsideAndTheNextRunIsANewUser) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  const std::string first = anonymousAccount(run({"session", "--backend", address(backend)}).out);
  ASSERT_FALSE(first.empty());

  // The stored key stops matching the account: every signature fails.
  const fs::path item = keychain() / "item-authlessAccount";
  std::ifstream in(item);
  auto json = foundation::parseJson(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(json);
  auto key = foundation::base64Decode(json->value["privateKeyData"].get<std::string>());
  ASSERT_TRUE(key && key->size() == 32);
  (*key)[31] ^= 1;
  json->value["privateKeyData"] = foundation::base64Encode(*key);
  std::ofstream(item, std::ios::trunc) << json->value.dump();

  Ran rejected = run({"--backend", address(backend), "hello"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_NE(rejected.err.find("the server rejected the session"), std::string::npos) << rejected.err;
  EXPECT_EQ(setAside("authlessAccount"), 1);

  const std::string next = anonymousAccount(run({"session", "--backend", address(backend)}).out);
  EXPECT_FALSE(next.empty());
  EXPECT_NE(next, first);
}

// The development backend the program starts keeps its accounts in the
// home, as a server that stays up: the next run is the same user, anonymous
// or signed in, and a signed-in user's turn (the history's first page
// coming in around it) finishes.
TEST_F(ZorbProgramTest, TheNextRunOnTheHomeIsTheSameUser) {
  Ran first = run({"Tell me about foxes"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string account = anonymousAccount(first.out);
  ASSERT_FALSE(account.empty()) << first.out;
  Ran second = run({"And about owls"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(anonymousAccount(second.out), account + " (stored)") << second.out;
  EXPECT_EQ(second.err.find("unknown anonymous user"), std::string::npos) << second.err;

  ASSERT_EQ(run({"session", "--sign-in-google"}, {}, "ann@example.com\n").status, 0);
  Ran signedIn = run({"Tell me about badgers"});
  EXPECT_EQ(signedIn.status, 0) << signedIn.err;
  EXPECT_NE(signedIn.out.find("session: signed in with google (stored)\n"), std::string::npos) << signedIn.out;
  EXPECT_NE(signedIn.out.find("final: Hello! You said: Tell me about badgers\n"), std::string::npos) << signedIn.out;
}

TEST_F(ZorbProgramTest, ParallelFirstRunsShareOneAnonymousAccount) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  std::vector<Running> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(start({"session", "--backend", address(backend)}));
  std::vector<std::string> accounts;
  for (auto& r : runs) {
    Ran ran = r.finish();
    EXPECT_EQ(ran.status, 0) << ran.err;
    accounts.push_back(anonymousAccount(ran.out));
  }
  EXPECT_FALSE(accounts[0].empty());
  EXPECT_EQ(accounts[1], accounts[0]);
  EXPECT_EQ(accounts[2], accounts[0]);
}

// Each run writes the development flag values into the home it shares with
// the others; one starting meanwhile reads them whole, never a torn file
// (with which its flags would be empty: no anonymous use, no Skip on the
// sign-in screen).
TEST_F(ZorbProgramTest, RunsSideBySideOnOneHomeNeverSeeHalfWrittenFlagValues) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  fs::create_directories(home_);
  const fs::path values = home_ / "development-flags.json";
  std::atomic<bool> done = false;
  int reads = 0;
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (!done) {
      std::ifstream in(values, std::ios::binary);
      if (!in) continue;
      std::string text((std::istreambuf_iterator<char>(in)), {});
      ++reads;
      auto parsed = foundation::parseJson(text);
      if ((!parsed || !parsed->value.is_object()) && torn.size() < 3) torn.push_back(text.substr(0, 80));
    }
  });
  std::vector<Running> runs;
  for (int i = 0; i < 4; ++i) runs.push_back(start({"session", "--backend", address(backend)}));
  std::vector<Ran> ran;
  for (auto& r : runs) ran.push_back(r.finish());
  done = true;
  reader.join();
  for (const Ran& r : ran) EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(torn.empty()) << "read " << torn.size() << " torn value files, the first: \"" << torn.front() << "\"";
}

TEST_F(ZorbProgramTest, SignOutForgetsTheSignedInSession) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  ASSERT_EQ(run({"session", "--sign-in-google", "--backend", address(backend)}, {}, "ann@example.com\n").status, 0);
  Ran out = run({"sign-out"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.out.find("session: signed out\n"), std::string::npos) << out.out;
  EXPECT_FALSE(hasItem("authedCredentialsKey"));
  EXPECT_NE(run({"session", "--backend", address(backend)}).out.find("session: anonymous account"),
            std::string::npos);
}

TEST_F(ZorbProgramTest, AServerThatAnswersNothingFailsTheRunAndNothingEmptyIsStored) {
  testing::EmptyServer server;
  Ran ran = run({"--backend", server.address(), "hello"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out.find("final:"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("session: anonymous account"), std::string::npos) << ran.out;
  EXPECT_FALSE(hasItem("authlessAccount"));
}

// A loopback server that takes connections and answers each as `answer`
// says: with bytes, by resetting it, or never (it is not even accepted).
class LoopbackServer {
 public:
  enum class Answer { silence, reset, http404 };
  explicit LoopbackServer(Answer answer) : answer_(answer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
      return;
    }
    port_ = ntohs(at.sin_port);
    if (answer_ != Answer::silence) serving_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (serving_.joinable()) serving_.join();
    ::close(fd_);
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      if (answer_ == Answer::reset) {
        linger now{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
      } else {
        char request[1024];
        (void)!::recv(client, request, sizeof request, 0);
        static const char kReply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        // The rest of what the client sent is read before the close: a
        // close with unread bytes resets the connection, and the client
        // would meet the reset before the answer.
        ::shutdown(client, SHUT_WR);
        timeval wait{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        while (::recv(client, request, sizeof request, 0) > 0) {
        }
      }
      ::close(client);
    }
  }

  Answer answer_;
  int fd_ = -1;
  int port_ = 0;
  std::thread serving_;
};

// A backend the app cannot use says why, at once, in one line: the
// certificate it does not trust and who signed it, the connection reset or
// never answered, the HTTP status of a server that is not a backend, and
// the stored key the keychain refuses.
TEST_F(ZorbProgramTest, ABackendTheAppCannotUseIsToldWithItsCause) {
  devbackend::DevBackend tls({.tls = true});
  ASSERT_TRUE(tls.start());
  LoopbackServer silent(LoopbackServer::Answer::silence);
  LoopbackServer reset(LoopbackServer::Answer::reset);
  LoopbackServer notFound(LoopbackServer::Answer::http404);
  const struct {
    std::string backend;
    std::vector<std::string> said;
  } cases[] = {
      {address(tls),
       {"zorb: the backend " + address(tls) + " has a certificate this program does not trust (self-signed certificate)",
        "signed by "}},
      {silent.address(), {"zorb: the backend " + silent.address() + " accepted the connection but answered nothing within 5 s"}},
      {reset.address(), {"zorb: the backend " + reset.address() + " reset the connection"}},
      {notFound.address(),
       {"zorb: the backend " + notFound.address() + " is not a gRPC backend: it answers \"HTTP/1.1 404 Not Found\""}},
  };
  for (const auto& c : cases) {
    Ran ran = run({"--backend", c.backend, "hello"});
    EXPECT_EQ(ran.status, 1) << c.backend;
    for (const auto& part : c.said) EXPECT_NE(ran.err.find(part), std::string::npos) << part << "\n" << ran.err;
    EXPECT_EQ(ran.err.find("made no anonymous account"), std::string::npos) << ran.err;
  }

  // A stored key the keychain will not read (a link) is refused, said, and
  // left where it is.
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  fs::create_directories(keychain());
  fs::create_symlink("/dev/null", keychain() / "item-authlessAccount");
  Ran refused = run({"--backend", address(backend), "hello"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("zorb: chat: the anonymous account could not be set up: "), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("item-authlessAccount) is a symbolic link"), std::string::npos) << refused.err;
  EXPECT_TRUE(fs::is_symlink(keychain() / "item-authlessAccount"));
}

TEST_F(ZorbProgramTest, EscapeSequencesInAReplyReachATerminalAsText) {
  devbackend::DevBackend backend({.tokenInterval = std::chrono::milliseconds(0)});
  ASSERT_TRUE(backend.start());
  // The development assistant quotes the prompt in its reply.
  const std::string prompt = "title\x1b]0;owned\x07 clear\x1b[2J clip\x1b]52;c;eA==\x1b\\ done";
  Ran terminal = run({"--backend", address(backend), prompt}, {}, "", true);
  EXPECT_EQ(terminal.status, 0) << terminal.err;
  // The reply streams onto the terminal, once.
  EXPECT_NE(terminal.out.find("Hello! You said: title\\x1b]0;owned\\x07 clear\\x1b[2J"), std::string::npos)
      << terminal.out;
  EXPECT_EQ(terminal.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(terminal.out.find('\x07'), std::string::npos);

  // A pipe gets the reply as it came.
  Ran piped = run({"--backend", address(backend), prompt});
  EXPECT_NE(piped.out.find("final: Hello! You said: " + prompt), std::string::npos) << piped.out;
}

TEST_F(ZorbProgramTest, ASettingsFileThatIsNotAFileIsAClearErrorNotAHang) {
  fs::create_directories(home_ / "Documents");
  ASSERT_EQ(::mkfifo((home_ / "Documents" / "settings.json").c_str(), 0600), 0);
  Ran ran = run({"screens", "--png", (home_ / "screen.png").string()});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("settings.json is not a regular file"), std::string::npos) << ran.err;
}

TEST_F(ZorbProgramTest, ACompanionCallOpensWithItsLineAndUpdatesTheSessionEachTurn) {
  Ran ran = run({"companion", "domric", "--say", "Let's go to the beach"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out));
  EXPECT_NE(ran.err.find("companion: scene: 2"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("companion: said for the companion: How may I help?"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("companion: session update: voice "), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("companion: reply: " + devbackend::replyText("Let's go to the beach")), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("companion: engine: loadCharacter"), std::string::npos) << ran.err;

  Ran unknown = run({"companion", "nobody"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("the companion nobody did not load"), std::string::npos) << unknown.err;
}

// The app sets process-wide artifact services for the sheets of its reply
// cells; an app that is gone takes them away, so that views drawn after it
// (the next scene of a gallery) never call into it.
TEST_F(ZorbProgramTest, AnAppThatIsGoneLeavesNoArtifactServicesBehind) {
  auto appHome = foundation::AppHome::open(home_);
  ASSERT_TRUE(appHome) << appHome.error().describe();
  auto defaults = foundation::UserDefaults::open(appHome->documents() / "settings.json");
  ASSERT_TRUE(defaults);
  runtime::MainLoop loop;
  ui::UiThread::bindToCurrentThread();
  auto reachable = [] {
    bool found = false;
    ui::TestApp probe;
    probe.setRoot(ui::nodes::Component([&found](ui::BuildContext& ctx) {
      found = conversation::artifacts::artifactServicesIn(ctx) != nullptr;
      return ui::nodes::EmptyNode();
    }));
    probe.advance(0.1);
    return found;
  };
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts);
  auto started = tools::startAppRun(loop, *appHome, **defaults, {.fonts = fonts->get()});
  ASSERT_TRUE(started) << started.error().describe();
  EXPECT_TRUE(reachable()) << "the app's sheets find its services";
  started->reset();
  EXPECT_FALSE(reachable());
}

}  // namespace
}  // namespace zorb::tools
