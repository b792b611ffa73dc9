// Taps on drawn widgets: the link under the finger, exactly as the widget
// writes it, reaches the app program, which prints what it routed; a tap
// outside every link opens the app with none.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/scratch_folder.h"
#include "tools/zorb/running_app.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class WidgethostTest : public ::testing::Test {
 protected:
  std::pair<int, std::string> run(const std::vector<std::string>& arguments) {
    std::string command = "env -i PATH=/usr/bin:/bin TZ=UTC ZORB_HOME=" + quoted((folder_ / "home").string()) + " " +
                          quoted(WIDGETHOST_PROGRAM) + " --out " + quoted(folder_.string());
    for (const auto& a : arguments) command += " " + quoted(a);
    command += " </dev/null >" + quoted((folder_ / "out.txt").string()) + " 2>" + quoted((folder_ / "err.txt").string());
    const int status = std::system(command.c_str());
    std::ifstream in(folder_ / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }

  foundation::ScratchFolder scratch_{"zorb-widgethost"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(WidgethostTest, EachTapOpensTheAppWithTheLinkUnderItOrNone) {
  const struct {
    const char* kind;
    const char* point;
    const char* link;  // "" for none
  } taps[] = {
      {"ZorbComposeWidget", "85,40", "widget/logo"},
      {"ZorbComposeWidget", "40,120", "widget/compose"},
      {"ZorbComposeWidget", "130,120", "widget/voice-mode"},
      {"ZorbComposeWidget", "85,120", ""},  // between the circles
      {"ZorbComposeWidget", "2,2", ""},     // the corner
      {"ZorbNewLockScreen", "36,36", "widget/lockscreen"},
      {"ZorbVoiceLockScreen", "5,60", "widget/voice-mode"},
      {"ZorbControl", "36,36", ""},  // runs OpenZorb: the app opens with no link
  };
  for (const auto& tap : taps) {
    auto [status, out] = run({"--kind", tap.kind, "--tap", tap.point});
    ASSERT_EQ(status, 0) << tap.kind << " " << tap.point << "\n" << out;
    const std::string link = tap.link;
    if (link.empty()) {
      EXPECT_TRUE(contains(out, "tap: no link\n")) << out;
      EXPECT_FALSE(contains(out, "routing: opened URL")) << out;
      EXPECT_TRUE(contains(out, "routing: intent open\n")) << out;
    } else {
      EXPECT_TRUE(contains(out, "routing: opened URL " + link + "\n")) << tap.kind << " " << tap.point << "\n" << out;
    }
  }
}

TEST_F(WidgethostTest, TheControlIsNotOfferedBeforeSystem18) {
  auto [status, out] = run({"--system-version", "17", "--kind", "ZorbControl", "--tap", "1,1"});
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(contains(out, "routing:")) << out;
  auto [listed, list] = run({"--system-version", "17"});
  ASSERT_EQ(listed, 0);
  EXPECT_FALSE(contains(list, "ZorbControl")) << list;
  EXPECT_TRUE(contains(list, "timeline: ZorbComposeWidget 1 entry, reload never\n")) << list;
}

TEST_F(WidgethostTest, TheActivityIsDrawnFromTheRunningActivityAndItsButtonsRunTheirIntents) {
  const fs::path activities = folder_ / "home" / "AppGroup" / "LiveActivities";
  fs::create_directories(activities);
  std::ofstream(activities / "broken.json") << "{not json";
  // A FIFO no one writes into and a link are passed over, never waited on.
  ASSERT_EQ(::mkfifo((activities / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", activities / "link.json");
  std::ofstream(activities / "other.json")
      << R"({"type":"OtherAttributes","id":"o","state":"active","contentState":{"speaking":false,"muted":true,"deafened":false}})";
  auto [none, noneOut] = run({"--activity"});
  EXPECT_EQ(none, 2) << "no voice activity runs yet";

  std::ofstream(activities / "voice.json") << R"({"type":"SpeechActivityAttributes","id":"v","state":"active",)"
                                              R"("contentState":{"speaking":false,"muted":true,"deafened":false}})";
  auto [drew, drawn] = run({"--activity"});
  ASSERT_EQ(drew, 0) << drawn;
  EXPECT_TRUE(contains(drawn, "activity-minimal.png")) << drawn;

  // Buttons sit at the trailing end: close is the last 40 points before the
  // 16-point padding of the 364-point lock-screen presentation.
  const struct {
    const char* point;
    const char* expected;
  } taps[] = {{"320,42", "intent: VoiceModeCloseIntent completed\n"},
              {"272,42", "intent: VoiceModeDeafenIntent completed\n"},
              {"224,42", "intent: VoiceModeMuteIntent completed\n"}};
  for (const auto& tap : taps) {
    auto [status, out] = run({"--activity", "--tap", tap.point});
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(contains(out, tap.expected)) << tap.point << "\n" << out;
  }
  auto [beside, besideOut] = run({"--activity", "--tap", "100,42"});
  ASSERT_EQ(beside, 0);
  EXPECT_TRUE(contains(besideOut, "tap: no button\n")) << besideOut;

  std::ofstream(activities / "voice.json") << R"({"type":"SpeechActivityAttributes","id":"v","state":"active",)"
                                              R"("contentState":{"speaking":false,"muted":true}})";
  auto [bad, badOut] = run({"--activity"});
  EXPECT_EQ(bad, 2) << "a state without \"deafened\" is refused: " << badOut;
}

TEST_F(WidgethostTest, TapsAndActivityButtonsReachTheAppAlreadyRunning) {
  testing::RunningApp app(ZORB_PROGRAM, folder_ / "home", folder_ / "app");
  ASSERT_TRUE(app.ready()) << app.errors();
  const struct {
    std::vector<std::string> arguments;
    const char* host;  // what the host program prints
    const char* app;   // what the running app routes
  } cases[] = {
      {{"--kind", "ZorbComposeWidget", "--tap", "40,120"}, "forwarded: opened URL widget/compose\n",
       "routing: opened URL widget/compose\n"},
      {{"--kind", "ZorbComposeWidget", "--tap", "2,2"}, "forwarded: intent open\n", "routing: intent open\n"},
      {{"--activity", "--state", R"({"speaking":false,"muted":false,"deafened":false})", "--tap", "224,42"},
       "handed: VoiceModeMuteIntent to the running app\n", "routing: intent VoiceModeMuteIntent\n"},
  };
  for (const auto& c : cases) {
    auto [status, out] = run(c.arguments);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(contains(out, c.host)) << out;
    EXPECT_FALSE(contains(out, "routing:")) << "no second app starts: " << out;
    EXPECT_TRUE(app.waitFor(c.app)) << app.output();
  }
  EXPECT_EQ(app.stop(), 0) << app.errors();
  // With the app gone, a button's intent finds nobody to run it.
  auto [status, out] = run(cases[2].arguments);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(contains(out, "handed: no app is running\n")) << out;
}

}  // namespace
}  // namespace zorb::tools
