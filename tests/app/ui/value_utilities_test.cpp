/*
 * Checks a string-keyed dictionary kept as one JSON document in the user defaults, elapsed-time
 * text, version comparison and a set of float array calculations. The dictionary tests share a
 * fixture that opens a settings file in a temporary folder, and they compare the raw stored bytes
 * with what the dictionary reports. The elapsed-time test moves a virtual clock by hand, so its
 * texts are exact. The version and array tests call plain functions on small inputs whose results
 * can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/ui/app_version.h"
#include "app/ui/defaults_dictionary.h"
#include "app/ui/float_array.h"
#include "app/ui/time_elapsed.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;

// Gives each test its own settings file, created before the test and deleted with its folder
// afterwards.
class DefaultsDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("defaults-dictionary-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left in a folder of the same name, so the
    // store starts out empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    defaults = std::move(*foundation::UserDefaults::open(dir / "settings.json"));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string storedText() const {
    auto data = defaults->data("map");
    return data ? std::string(data->begin(), data->end()) : std::string("<none>");
  }
  fs::path dir;
  std::unique_ptr<foundation::UserDefaults> defaults;
};

TEST_F(DefaultsDictionaryTest, EntriesLiveInOneStoredJsonDocument) {
  DefaultsDictionary<std::string> map("map", *defaults);
  EXPECT_TRUE(map.dictionary().empty());
  EXPECT_FALSE(map.value("a"));
  EXPECT_TRUE(map.allKeys().empty());

  map.setValue("one", "a");
  map.set("b", std::string("two"));
  EXPECT_EQ(storedText(), R"({"a":"one","b":"two"})");
  // A second instance over the same key sees the same document.
  DefaultsDictionary<std::string> other("map", *defaults);
  EXPECT_EQ(other.value("b"), "two");
  EXPECT_EQ(other.allKeys(), (std::vector<std::string>{"a", "b"}));

  // Setting nullopt removes the entry; it does not store a null under the key.
  map.set("a", std::nullopt);
  EXPECT_EQ(storedText(), R"({"b":"two"})");
  // Removing everything leaves an empty JSON object behind, so the key itself is still present in
  // the defaults.
  map.removeAll();
  EXPECT_EQ(storedText(), "{}");
  EXPECT_TRUE(defaults->contains("map"));

  // Survives reopening the store file.
  map.setValue("three", "c");
  // The old store is destroyed before the same file is opened again, so "three" can only come from
  // disk. The map above was built over the old store and must not be used after this point.
  defaults.reset();
  defaults = std::move(*foundation::UserDefaults::open(dir / "settings.json"));
  EXPECT_EQ(DefaultsDictionary<std::string>("map", *defaults).value("c"), "three");
}

TEST_F(DefaultsDictionaryTest, UndecodableDocumentReadsEmptyAndIsReplacedByTheNextChange) {
  // The cases are text that is not JSON, an object whose value has the wrong type, an array, and
  // empty data. Each reads as an empty dictionary, and the next change writes a fresh document
  // holding just the new entry.
  for (const std::string bad : {"not json", R"({"a":1})", R"(["a"])", ""}) {
    SCOPED_TRACE(bad);
    defaults->set("map", foundation::Data(bad.begin(), bad.end()));
    DefaultsDictionary<std::string> map("map", *defaults);
    EXPECT_TRUE(map.dictionary().empty());
    map.setValue("x", "k");
    EXPECT_EQ(storedText(), R"({"k":"x"})");
  }
}

TEST_F(DefaultsDictionaryTest, EncodingFailureKeepsTheStoredDocument) {
  DefaultsDictionary<double> map("map", *defaults);
  map.setValue(1.5, "a");
  // JSON has no form for NaN, so the new document cannot be encoded. The one from the previous
  // change stays whole, and "b" is not added.
  map.setValue(std::numeric_limits<double>::quiet_NaN(), "b");
  EXPECT_EQ(storedText(), R"({"a":1.5})");
}

TEST(TimeElapsedTest, TextIsSecondsSinceCreationWithTwoDecimals) {
  runtime::VirtualClock clock;
  TimeElapsed elapsed(clock);
  EXPECT_EQ(elapsed.description(), "[0.00s]");
  clock.advance(std::chrono::milliseconds(123));
  EXPECT_EQ(elapsed.description(), "[0.12s]");
  // The total is now 61.123 seconds. It is printed as seconds throughout, with no minutes split
  // off.
  clock.advance(std::chrono::seconds(61));
  EXPECT_EQ(elapsed.description(), "[61.12s]");
}

TEST(AppVersionTest, ComparesDigitRunsByValue) {
  struct Case {
    const char* version;
    std::optional<std::string_view> app;
    bool newer;
  };
  // Runs of digits compare as numbers: 1.10 is newer than 1.9 because 10 is more than 9, and 1.02
  // equals 1.2. An extra part counts as newer even when it is zero, as in 1.2.0 against 1.2. With
  // no app version, 0.0.1 is newer but 0.0.0 is not.
  static const Case cases[] = {
      {"1.10", "1.9", true},   {"1.9", "1.9", false},   {"1.8", "1.9", false},  {"1.2.0", "1.2", true},
      {"2.0", "10.0", false},  {"1.02", "1.2", false},  {"0.0.1", std::nullopt, true},
      {"0.0.0", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appVersionIsNewer(c.version, c.app), c.newer) << c.version << " vs " << c.app.value_or("none");
  }
  // The arguments are the lowest version, the highest version and the app's own. Both ends belong
  // to the range, and 1.9 lies between 1.2 and 1.10 because the parts compare as numbers.
  EXPECT_TRUE(appVersionIsInRange("1.9", "1.9", "1.9"));
  EXPECT_TRUE(appVersionIsInRange("1.2", "1.10", "1.9"));
  EXPECT_FALSE(appVersionIsInRange("1.10", "2.0", "1.9"));
  EXPECT_FALSE(appVersionIsInRange("1.0", "1.8.9", "1.9"));
}

TEST(FloatArrayTest, RmsBucketsTakeTheRemainderInTheLastBucket) {
  // 10 samples in 3 buckets: 3, 3 and 4 samples.
  std::vector<float> samples{3, 3, 3, 4, 4, 4, 1, 1, 1, 1};
  EXPECT_EQ(rmsBuckets(samples, 3), (std::vector<float>{3, 4, 1}));
  EXPECT_TRUE(rmsBuckets({}, 3).empty());
  EXPECT_TRUE(rmsBuckets(samples, 0).empty());
  // Fewer samples than buckets: the last bucket holds them all.
  auto few = rmsBuckets({3, 4}, 3);
  ASSERT_EQ(few.size(), 3u);
  EXPECT_TRUE(std::isnan(few[0]) && std::isnan(few[1]));
  EXPECT_FLOAT_EQ(few[2], std::sqrt(12.5f));
}

TEST(FloatArrayTest, ThresholdZeroesValuesBelowMeanPlusDeviations) {
  // The mean is 2 and one deviation is at most 2, so the limit lies above 1 and below 5. Values
  // that pass keep their size and are not scaled.
  EXPECT_EQ(normalizedAboveThreshold({1, 1, 1, 5}, 1), (std::vector<float>{0, 0, 0, 5}));
  // With no deviations added the limit is the mean, 2. A value equal to it is kept.
  EXPECT_EQ(normalizedAboveThreshold({1, 2, 3}, 0), (std::vector<float>{0, 2, 3}));
  EXPECT_TRUE(normalizedAboveThreshold({}, 2).empty());
}

TEST(FloatArrayTest, SlidingWindowsShortenNearTheEnd) {
  std::vector<float> samples{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  using W = std::vector<std::vector<float>>;
  // Windows start at 0, 3, 6 and 9. The last start has a single sample left and gives a window of
  // one.
  EXPECT_EQ(slidingWindows(samples, 4, 3), (W{{0, 1, 2, 3}, {3, 4, 5, 6}, {6, 7, 8, 9}, {9}}));
  // A window longer than the array, or a step of 0 that could not move forward, gives the whole
  // array as one window. An empty array gives one empty window, not an empty list.
  EXPECT_EQ(slidingWindows(samples, 12, 3), W{samples});
  EXPECT_EQ(slidingWindows(samples, 4, 0), W{samples});
  EXPECT_EQ(slidingWindows({}, 4, 3), W{{}});
}

TEST(FloatArrayTest, MinMaxScalingLeavesConstantArraysAlone) {
  // Each value becomes (value - min) / (max - min), so 4 gives 2 / 4 = 0.5. For equal values that
  // divisor would be 0, and the array comes back unchanged.
  EXPECT_EQ(minMaxNormalized({2, 4, 6}), (std::vector<float>{0, 0.5, 1}));
  EXPECT_EQ(minMaxNormalized({3, 3}), (std::vector<float>{3, 3}));
  EXPECT_TRUE(minMaxNormalized({}).empty());
}

}  // namespace
}  // namespace zorb::appui
