// Shares from the host program into the app program: the manifest's items
// reach the app's composer in order, files through the transfer folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extensions/handoff/share_handoff.h"
#include "platform/foundation/scratch_folder.h"
#include "tests/tools/program_run.h"
#include "tools/zorb/running_app.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

using testing::Ran;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 2x1 PNG picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class SharehostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    std::ofstream(folder_ / "a" / "notes.txt") << "first";
    std::ofstream(folder_ / "b" / "notes.txt") << "second";
    std::ofstream(folder_ / "blob.bin") << "no picture here";
  }

  Ran run(const std::string& program, const std::vector<std::string>& arguments) {
    return testing::runProgram(program, arguments, folder_ / "home", "");
  }

  Ran share(const std::string& manifest, const std::vector<std::string>& options = {}) {
    std::ofstream(folder_ / "manifest.json") << manifest;
    std::vector<std::string> arguments = options;
    arguments.push_back((folder_ / "manifest.json").string());
    return run(SHAREHOST_PROGRAM, arguments);
  }

  foundation::ScratchFolder scratch_{"zorb-sharehost"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(SharehostTest, EverySharedKindReachesTheAppsComposerInOrder) {
  std::ofstream(folder_ / "photo.png", std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  Ran ran = share(R"({"items": [
      {"attachments": [{"text": "fish & chips = 100% Привет"}, {"url": "https://example.com/a?b=c&d=e"}]},
      {"attachments": [{"file": "a/notes.txt"}, {"file": "b/notes.txt"}, {"image": "photo.png"},
                       {"bytes": "blob.bin"}, {"fail": "the provider gave up"}]}]})");
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_TRUE(contains(ran.out, "opened: composer text \"fish & chips = 100% Привет\" text "
                                "\"https://example.com/a?b=c&d=e\" file file image unhandled\n"))
      << ran.out;
  const fs::path transfer = folder_ / "home" / "AppGroup" / "shareExtensionTransfer";
  EXPECT_EQ(readAll(transfer / "notes.txt"), "first");
  EXPECT_EQ(readAll(transfer / "notes 2.txt"), "second");
  EXPECT_FALSE(contains(ran.err, "fish & chips")) << "neither program logs shared text";
}

TEST_F(SharehostTest, WithoutAnAppGroupFilesArriveAsUnhandled) {
  Ran ran = share(R"({"items": [{"attachments": [{"file": "a/notes.txt"}, {"text": "hi"}]}]})", {"--no-app-group"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(contains(ran.out, "opened: composer unhandled text \"hi\"\n")) << ran.out;
}

TEST_F(SharehostTest, TheAppRefusesAFileOutsideTheTransferFolder) {
  const std::string link = handoff::encodeShareURL(
      {{"url", handoff::fileURL((folder_ / "a" / "notes.txt").string())}, {"text", "kept"}});
  Ran ran = run(ZORB_PROGRAM, {"open", "--open-url", link});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(contains(ran.out, "opened: composer text \"kept\"\n")) << ran.out;
}

TEST_F(SharehostTest, TheLinkRidesOnStandardInputUpToItsBound) {
  // Far beyond what one program argument may hold, and still carried.
  const std::string text(300000, 'z');
  Ran big = share(R"({"items": [{"attachments": [{"text": ")" + text + R"("}]}]})");
  ASSERT_EQ(big.status, 0) << big.err;
  EXPECT_TRUE(contains(big.out, "opened: composer text \"" + text + "\"\n"));

  // Past 64 MiB the app refuses the link with a clear error and opens nothing.
  const std::string command = "head -c 70000000 /dev/zero | tr '\\0' a | env -i PATH=/usr/bin:/bin ZORB_HOME=" +
                              quoted((folder_ / "home").string()) + " " + quoted(ZORB_PROGRAM) +
                              " open --open-url - >" + quoted((folder_ / "out.txt").string()) + " 2>" +
                              quoted((folder_ / "err.txt").string());
  const int status = std::system(command.c_str());
  EXPECT_NE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_TRUE(contains(readAll(folder_ / "err.txt"), "longer than 64 MiB")) << readAll(folder_ / "err.txt");
  EXPECT_FALSE(contains(readAll(folder_ / "out.txt"), "routing:"));
}

TEST_F(SharehostTest, AShareReachesTheAppAlreadyRunning) {
  testing::RunningApp app(ZORB_PROGRAM, folder_ / "home", folder_ / "app");
  ASSERT_TRUE(app.ready()) << app.errors();
  Ran ran = share(R"({"items": [{"attachments": [{"text": "a & b"}, {"file": "a/notes.txt"}]}]})");
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_FALSE(contains(ran.out, "routing:")) << "no second app starts: " << ran.out;
  EXPECT_TRUE(app.waitFor("opened: composer text \"a & b\" file\n")) << app.output();
  EXPECT_EQ(app.stop(), 0) << app.errors();
  EXPECT_FALSE(fs::exists(folder_ / "home" / "app.socket"));
}

TEST_F(SharehostTest, BadManifestsAndRefusedSharesFailClearly) {
  fs::create_symlink(folder_ / "a" / "notes.txt", folder_ / "link.txt");
  const struct {
    const char* manifest;
    std::vector<std::string> options;
    int status;
    const char* error;
  } cases[] = {
      {"{not json", {}, 2, "is not JSON"},
      {R"({"items": [{"attachments": [{"file": "missing.txt"}]}]})", {}, 2, "does not exist"},
      {R"({"items": [{"attachments": [{"file": "a"}]}]})", {}, 2, "is not a regular file"},
      {R"({"items": [{"attachments": [{"video": "a"}]}]})", {}, 2, "unknown attachment type \"video\""},
      {R"({"items": [{"attachments": [{"image": "blob.bin"}]}]})", {}, 2, "is no PNG or JPEG picture"},
      {R"({"items": [{"not_extension_item": true}]})", {}, 1, "not an extension item"},
      {R"({"items": [{"attachments": [{"text": "x"}]}]})", {"--no-app"}, 1, "the app cannot be opened"},
  };
  for (const auto& c : cases) {
    Ran ran = share(c.manifest, c.options);
    EXPECT_EQ(ran.status, c.status) << c.manifest << ran.err;
    EXPECT_TRUE(contains(ran.err, c.error)) << c.manifest << "\n" << ran.err;
    EXPECT_FALSE(contains(ran.out, "opened: composer")) << c.manifest;
  }
  // A link to a file shares the file's bytes.
  Ran linked = share(R"({"items": [{"attachments": [{"file": "link.txt"}]}]})");
  ASSERT_EQ(linked.status, 0) << linked.err;
  const fs::path copy = folder_ / "home" / "AppGroup" / "shareExtensionTransfer" / "link.txt";
  EXPECT_FALSE(fs::is_symlink(copy));
  EXPECT_EQ(readAll(copy), "first");
}

}  // namespace
}  // namespace zorb::tools
