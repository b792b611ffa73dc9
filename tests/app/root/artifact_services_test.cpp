// The program's artifact services against the development backend: a LaTeX
// preview mounted with no services in its environment (as the reply cells'
// sheets are) compiles through the app-wide services.
#include <gtest/gtest.h>

#include <filesystem>

#include "api/backend/backend_fixture.h"
#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/dev_web_server.h"
#include "app/root/artifact_services.h"

namespace zorb::root {
namespace {

namespace fs = std::filesystem;
using conversation::artifacts::ArtifactSheetViewModel;

class AppArtifactServicesTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    devbackend::serveArtifactPages(web_);
    ASSERT_TRUE(web_.start());
    backend_ = makeBackend();
    signIn(*backend_);
    folder_ = fs::temp_directory_path() / ("app-artifacts-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override {
    conversation::artifacts::setAppArtifactServices(nullptr);
    web_.stop();
    fs::remove_all(folder_);
  }
  void install(bool signedIn) {
    conversation::artifacts::setAppArtifactServices(root::makeAppArtifactServices(
        {.loop = &loop_,
         .backend = [this, signedIn]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
           return signedIn ? backend_ : nullptr;
         },
         .temporaryFolder = folder_}));
  }
  // Mounts the preview of a finished LaTeX artifact and serves the loop
  // until it shows the document or an error (for at most a minute, which
  // only a hang takes: the backend compiles the document meanwhile).
  std::string preview(const std::string& id) {
    markdown::RawArtifact artifact{id, "Sales", "text/latex", "\\section{Sales}", false};
    app_.setRoot(conversation::artifacts::ArtifactPDFPreviewView(model_, artifact, true));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::string shown;
    auto tick = loop_.scheduleTimer(std::chrono::milliseconds(10), true, [&] {
      app_.advance(0.01);
      if (model_->loaded(conversation::artifacts::pdfKey(artifact))) {
        shown = "pdf";
      } else if (ui::View* text = app_.find([](const ui::View& v) { return !ui::shownText(v).empty(); })) {
        shown = ui::shownText(*text);
      }
      if (!shown.empty() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return shown;
  }

  devbackend::DevWebServer web_;
  runtime::MainLoop loop_;
  ui::TestApp app_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  fs::path folder_;
  std::shared_ptr<ArtifactSheetViewModel> model_ = std::make_shared<ArtifactSheetViewModel>(true);
};

TEST_F(AppArtifactServicesTest, APreviewWithoutServicesOfItsOwnCompilesThroughTheAppsRunner) {
  EXPECT_EQ(preview("before"), "The code runner is not available");
  install(true);
  EXPECT_EQ(preview("latex"), "pdf");
  auto file = model_->loadedLocalURL(conversation::artifacts::pdfKey({"latex", "Sales", "text/latex", "\\section{Sales}", false}));
  ASSERT_TRUE(file);
  EXPECT_TRUE(fs::exists(*file));
  EXPECT_EQ(file->parent_path().parent_path(), folder_ / "PDF");
}

TEST_F(AppArtifactServicesTest, ASignedOutAppSaysSoInsteadOfCompiling) {
  install(false);
  EXPECT_EQ(preview("signed-out"), "Not signed in");
  EXPECT_FALSE(fs::exists(folder_ / "PDF"));
}

}  // namespace
}  // namespace zorb::root
