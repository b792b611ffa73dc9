#include "app/ui/odr_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;

class ODRManagerTest : public ::testing::Test {
 protected:
  static fs::path freshRoot() {
    fs::path root = fs::path(::testing::TempDir()) / ("odr-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    return root;
  }
  void SetUp() override {
    for (const char* name : {"AssetBundles", "Models"}) {
      fs::create_directories(root / "store" / name);
      std::ofstream(root / "store" / name / "data.bin") << name;
    }
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path cache() const { return root / "support" / "ODRCache"; }
  void makeFolder(const std::string& name) { fs::create_directories(cache() / name); }

  fs::path root = freshRoot();
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  foundation::LocalOnDemandResources resources{loop, root / "store",
                                               {{"AssetBundles", "asset-bundles-domric"}, {"Models", "models-domric"}}};
  ODRManager odr{loop, loop, resources, root / "support"};
};

TEST_F(ODRManagerTest, BothCurrentFoldersAreReturnedAssetsFirstAndNothingIsCleanedUp) {
  makeFolder("AssetBundles_f1cfb4d30");
  makeFolder("Models_f1cfb4d30");
  makeFolder("Models_old");
  auto urls = odr.cachedResourceURLs();
  ASSERT_TRUE(urls);
  EXPECT_EQ(urls->assets, cache() / "AssetBundles_f1cfb4d30");
  EXPECT_EQ(urls->models, cache() / "Models_f1cfb4d30");
  loop.runUntilIdle();
  EXPECT_TRUE(fs::exists(cache() / "Models_old"));
}

TEST_F(ODRManagerTest, AMissingFolderReturnsNothingAndRemovesExactlyTheOtherVersions) {
  for (const char* n : {"AssetBundles_old", "Models_old", "AssetBundles_f1cfb4d30", "notes"}) makeFolder(n);
  EXPECT_FALSE(odr.cachedResourceURLs());
  loop.runUntilIdle();
  EXPECT_FALSE(fs::exists(cache() / "AssetBundles_old"));
  EXPECT_FALSE(fs::exists(cache() / "Models_old"));
  EXPECT_TRUE(fs::exists(cache() / "AssetBundles_f1cfb4d30"));
  EXPECT_TRUE(fs::exists(cache() / "notes"));
}

TEST_F(ODRManagerTest, TwoRequestsShareOneDownloadAndOnlyTheFirstHearsProgress) {
  std::vector<double> first, second;
  auto a = runtime::spawn(loop, odr.requestResources([&](double f) { first.push_back(f); }));
  auto b = runtime::spawn(loop, odr.requestResources([&](double f) { second.push_back(f); }));
  loop.runUntilIdle();
  ASSERT_TRUE(a.isDone() && b.isDone());
  ASSERT_TRUE(a.result().ok()) << a.result().error().describe();
  EXPECT_EQ(a.result().value(), b.result().value());
  EXPECT_EQ(resources.downloads(), 1);
  EXPECT_EQ(first, (std::vector<double>{0.25, 0.5, 1.0}));
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(fs::exists(cache() / "Models_f1cfb4d30" / "data.bin"));
  EXPECT_FALSE(odr.isLoading());
  EXPECT_TRUE(odr.cachedResourceURLs()) << "and they survive: found next time";
}

TEST_F(ODRManagerTest, ResourcesAlreadyOnTheDeviceAreCopiedWithOneProgressOfOne) {
  resources.onDevice = {"asset-bundles-domric", "models-domric"};
  std::vector<double> progress;
  auto a = runtime::spawn(loop, odr.requestResources([&](double f) { progress.push_back(f); }));
  loop.runUntilIdle();
  ASSERT_TRUE(a.result().ok());
  EXPECT_EQ(resources.downloads(), 0);
  EXPECT_EQ(progress, std::vector<double>{1.0});
}

TEST_F(ODRManagerTest, AnExistingDestinationIsNeverOverwritten) {
  makeFolder("AssetBundles_f1cfb4d30");
  EXPECT_FALSE(odr.cachedResourceURLs());
  auto a = runtime::spawn(loop, odr.requestResources({}));
  loop.runUntilIdle();
  ASSERT_FALSE(a.result().ok());
  EXPECT_EQ(a.result().error().code(), EEXIST);
  EXPECT_FALSE(fs::exists(cache() / "Models_f1cfb4d30")) << "the asset bundles come first";
}

TEST_F(ODRManagerTest, AFailedDownloadReachesEveryWaiterAndTheNextRequestStartsOver) {
  resources.failDownloads = Error("odr", "network lost");
  auto a = runtime::spawn(loop, odr.requestResources({}));
  auto b = runtime::spawn(loop, odr.requestResources({}));
  loop.runUntilIdle();
  EXPECT_EQ(a.result().error().message(), "network lost");
  EXPECT_EQ(b.result().error().message(), "network lost");
  EXPECT_FALSE(odr.isLoading());
  resources.failDownloads.reset();
  auto c = runtime::spawn(loop, odr.requestResources({}));
  loop.runUntilIdle();
  EXPECT_TRUE(c.result().ok());
  EXPECT_EQ(resources.downloads(), 2);
}

TEST_F(ODRManagerTest, AResourceMissingFromTheBundleIsNamedAndTheFolderBeforeItStays) {
  fs::remove_all(root / "store" / "Models");
  auto a = runtime::spawn(loop, odr.requestResources({}));
  loop.runUntilIdle();
  ASSERT_FALSE(a.result().ok());
  EXPECT_EQ(a.result().error().domain(), ODRManager::kResourceNotFound);
  EXPECT_EQ(a.result().error().message(), "Models");
  EXPECT_TRUE(fs::exists(cache() / "AssetBundles_f1cfb4d30"));
}

}  // namespace
}  // namespace zorb::appui
