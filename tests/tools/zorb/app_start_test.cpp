// The app's start-up with a way in, run as the program: real processes on a
// real home against the development backend the program starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/scratch_folder.h"
#include "tests/tools/program_run.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

using testing::Ran;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AppStartTest : public ::testing::Test {
 protected:
  Ran run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return testing::runProgram(ZORB_PROGRAM, arguments, folder_ / "home", input);
  }
  foundation::ScratchFolder scratch_{"zorb-app"};
  const fs::path folder_ = scratch_.path();
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AppStartTest, ASignedOutShareLinkCreatesTheAnonymousAccountFirstAndOpensTheConversation) {
  Ran ran = run({"open", "--universal-link", "https://zorb.example/share/abc", "--png", (folder_ / "main.png").string()});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(contains(ran.out, "routing: universal link https://zorb.example/share/abc\n")) << ran.out;
  EXPECT_TRUE(contains(ran.out, "opened: shared conversation abc\n")) << ran.out;
  EXPECT_TRUE(contains(ran.out, "screen: main\n")) << ran.out;
  EXPECT_TRUE(contains(ran.err, "showAuthless for load share link")) << "the app log goes to standard error";
  EXPECT_FALSE(contains(ran.out, "showAuthless")) << "and never into the reply";
  EXPECT_TRUE(fs::file_size(folder_ / "main.png") > 0);
}

TEST_F(AppStartTest, APromptLinkFillsTheComposerAndVoiceSendsASignedOutUserToSignIn) {
  Ran prompt = run({"open", "--open-url", "https://zorb.example/?q=What+is+a+fox%3F"});
  ASSERT_EQ(prompt.status, 0) << prompt.err;
  EXPECT_TRUE(contains(prompt.out, "opened: composer text \"What is a fox?\"\n")) << prompt.out;
  Ran voice = run({"open", "--open-url", "orda-zorb://voice-mode"});
  ASSERT_EQ(voice.status, 0) << voice.err;
  EXPECT_TRUE(contains(voice.out, "screen: sign-in\n")) << voice.out;
}

TEST_F(AppStartTest, ATappedNotificationRoutesItsLinkAndABrokenFileIsAUsageError) {
  std::ofstream(folder_ / "tap.json") << R"({"aps": {"alert": {"body": {"url": "https://zorb.example/s/xyz"}}}})";
  Ran tapped = run({"open", "--notification", (folder_ / "tap.json").string()});
  ASSERT_EQ(tapped.status, 0) << tapped.err;
  EXPECT_TRUE(contains(tapped.out, "opened: shared conversation xyz\n")) << tapped.out;

  std::ofstream(folder_ / "broken.json") << R"({"aps": )";
  Ran broken = run({"open", "--notification", (folder_ / "broken.json").string()});
  EXPECT_EQ(broken.status, 2);
  EXPECT_TRUE(contains(broken.err, (folder_ / "broken.json").string())) << broken.err;
  EXPECT_TRUE(broken.out.empty());
}

TEST_F(AppStartTest, EachStartCountsAnAppOpenInTheSettingsFile) {
  ASSERT_EQ(run({"open", "--open-url", "widget/logo"}).status, 0);
  ASSERT_EQ(run({"open", "--open-url", "widget/lockscreen"}).status, 0);
  auto settings = foundation::parseJson(readAll(folder_ / "home" / "Documents" / "settings.json"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->value["appOpenCount"]["int"], 2);
  EXPECT_EQ(settings->value["didCleanUnwantedAssets"]["bool"], true);
}

TEST_F(AppStartTest, TheAskIntentTakesATurnPerAnswerAndStopsWhenTheAnswersEnd) {
  Ran ran = run({"open", "--intent", "ask"}, "What is a fox?\nAnd a wolf?\n");
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(contains(ran.out, "Zorb: What would you like to ask Zorb about?\nyou: What is a fox?\nZorb: ")) << ran.out;
  EXPECT_TRUE(contains(ran.out, "you: And a wolf?\n")) << ran.out;
  // Standard input ending after the answers ends the talk, not a failure.
  EXPECT_TRUE(contains(ran.out, "ended: 2 questions answered, standard input ended\n")) << ran.out;
  EXPECT_FALSE(contains(ran.out, "no answer was given")) << ran.out;
  EXPECT_FALSE(contains(ran.err, "What is a fox?")) << "the question stays out of the log";

  Ran none = run({"open", "--intent", "ask"}, "");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(contains(none.out, "Zorb: What would you like to ask Zorb about?\nended: no answer was given\n"))
      << none.out;
}

TEST_F(AppStartTest, LinksOfAnyTextAreIgnoredWithoutHarm) {
  for (const std::string& link : {std::string("mailto:x@example.com"), std::string("%%%"), std::string(5000, 'z'),
                                 std::string("com.zorbapp.share://content?image=!!!")}) {
    Ran ran = run({"open", "--open-url", link});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_FALSE(contains(ran.out, "opened: composer")) << ran.out;
  }
}

}  // namespace
}  // namespace zorb::tools
