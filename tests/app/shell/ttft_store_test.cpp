/*
 * Exercises a store that keeps a table of message IDs and times in ttft.txt. Each test builds a
 * store over a temporary folder and moves a virtual clock, so the one-second write delay takes no
 * real time. A table comes in when the store is built, goes out through send, and reaches the file
 * after the delay or when the store is destroyed. Load failures arrive as lines in a shared report
 * list.
 */
#include "app/shell/ttft_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TTFTStoreTest : public ::testing::Test {
 protected:
  // Stores made one after another share the folder, loop and report list, so a second call acts as
  // a relaunch that reads what the first store left.
  std::unique_ptr<TTFTStore> make() {
    return std::make_unique<TTFTStore>(folder_.path(), &loop_, [this](std::string_view l) { reports_.emplace_back(l); });
  }
  TempFolder folder_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::vector<std::string> reports_;
};

// A file not there yet is made empty, and an empty file is an empty table:
// neither is a failure to report, on the first launch or the next.
TEST_F(TTFTStoreTest, AFirstLaunchCreatesTheFileAndAnEmptyFileIsAnEmptyTableNotAFailure) {
  auto store = make();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "ttft.txt"));
  EXPECT_TRUE(store->messageIDToTTFT.empty());
  store.reset();
  auto again = make();
  EXPECT_TRUE(again->messageIDToTTFT.empty());
  // The streamed front() is evaluated only when the expectation fails, so it is not called on an
  // empty vector.
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(TTFTStoreTest, WritesAreThrottledAndTheLastTableIsWritten) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // store is built and reads it.
  std::ofstream(folder_ / "ttft.txt") << R"({"r-1":"0.84s"})";
  auto store = make();
  ASSERT_EQ(store->messageIDToTTFT.size(), 1u);
  store->messageIDToTTFT["r-2"] = "1.20s";
  store->send(store->messageIDToTTFT);
  store->messageIDToTTFT["r-3"] = "0.30s";
  store->send(store->messageIDToTTFT);
  // Both sends happen at virtual time 0. At 999 ms the old text must remain; one more millisecond
  // reaches the full second and the write.
  loop_.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(readFile(folder_ / "ttft.txt"), R"({"r-1":"0.84s"})") << "nothing written within the second";
  loop_.advance(std::chrono::milliseconds(1));
  auto written = foundation::parseJson(readFile(folder_ / "ttft.txt"));
  ASSERT_TRUE(written);
  // Three entries: r-1 loaded from the file, r-2 from the first send and r-3 from the second.
  EXPECT_EQ(written->value.size(), 3u);
  EXPECT_EQ(written->value["r-3"], "0.30s");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(TTFTStoreTest, ATableStillWaitingIsWrittenWhenTheStoreGoes) {
  auto store = make();
  store->messageIDToTTFT["r-1"] = "0.84s";
  store->send(store->messageIDToTTFT);
  // Destroying the store must write the table at once, because the loop has not moved since send.
  store.reset();
  EXPECT_EQ(readFile(folder_ / "ttft.txt"), R"({"r-1":"0.84s"})");
  loop_.advance(std::chrono::seconds(2));  // the throttle's turn finds the store gone
  EXPECT_EQ(readFile(folder_ / "ttft.txt"), R"({"r-1":"0.84s"})");
}

TEST_F(TTFTStoreTest, AMalformedFileStartsEmptyAndIsReplacedByTheNextTable) {
  std::ofstream(folder_ / "ttft.txt") << R"({"r-1": 5, "broken)";
  auto store = make();
  EXPECT_TRUE(store->messageIDToTTFT.empty());
  EXPECT_EQ(reports_, std::vector<std::string>{"Could not load."});
  // This table does not include the store's own member, so the file ends up with exactly what was
  // passed to send.
  store->send({{"r-9", "0.10s"}});
  loop_.advance(std::chrono::seconds(1));
  EXPECT_EQ(readFile(folder_ / "ttft.txt"), R"({"r-9":"0.10s"})");
}

TEST_F(TTFTStoreTest, WithoutADocumentsFolderItWorksInMemorySilently) {
  TTFTStore store(std::nullopt, &loop_, [this](std::string_view l) { reports_.emplace_back(l); });
  store.send({{"r-1", "0.5s"}});
  loop_.advance(std::chrono::seconds(2));
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(store.file());
}

}  // namespace
}  // namespace zorb::shell
