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
#include "app/root/app_artifact_services.h"
#include "tests/app/markdown/content/test_markdown_services.h"
#include "zorb_api/chat_management.pb.h"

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
  // The services as the app makes them, but for this test's backend and
  // folder.
  AppArtifactParts parts(bool signedIn) {
    return {.loop = &loop_,
            .backend = [this, signedIn]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
              return signedIn ? backend_ : nullptr;
            },
            .temporaryFolder = folder_,
            .images = [] { return static_cast<image::ImageLoader*>(nullptr); },
            .gate = [](std::string_view) { return false; },
            .markdown = markdown::testing::testMarkdownServices(),
            .conversations = [] { return static_cast<chat::ConversationsManager*>(nullptr); }};
  }
  void install(bool signedIn) {
    auto services = root::makeAppArtifactServices(parts(signedIn));
    ASSERT_TRUE(services) << services.error().describe();
    conversation::artifacts::setAppArtifactServices(*services);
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

// Each part the services need is checked where they are made: without one
// the app does not start, and the error names what is missing.
TEST_F(AppArtifactServicesTest, ServicesMadeWithoutAPartTheyNeedAreAnErrorNamingIt) {
  const struct {
    const char* missing;
    std::function<void(AppArtifactParts&)> drop;
  } cases[] = {
      {"its main loop", [](AppArtifactParts& p) { p.loop = nullptr; }},
      {"its backend", [](AppArtifactParts& p) { p.backend = nullptr; }},
      {"its temporary folder", [](AppArtifactParts& p) { p.temporaryFolder.clear(); }},
      {"its image loader", [](AppArtifactParts& p) { p.images = nullptr; }},
      {"its feature gates", [](AppArtifactParts& p) { p.gate = nullptr; }},
      {"its code highlighter", [](AppArtifactParts& p) { p.markdown = nullptr; }},
      {"its declarative markdown views", [](AppArtifactParts& p) { p.markdown = nullptr; }},
      {"its conversation store", [](AppArtifactParts& p) { p.conversations = nullptr; }},
  };
  for (const auto& c : cases) {
    AppArtifactParts incomplete = parts(true);
    c.drop(incomplete);
    auto services = root::makeAppArtifactServices(std::move(incomplete));
    ASSERT_FALSE(services) << c.missing;
    EXPECT_NE(services.error().message().find(c.missing), std::string::npos) << services.error().message();
  }
  auto complete = root::makeAppArtifactServices(parts(true));
  ASSERT_TRUE(complete) << complete.error().describe();
  const auto& made = **complete;
  EXPECT_TRUE(made.codeView && made.markdownView && made.openSources && made.loadImage && made.latex.runCode);
}

}  // namespace
}  // namespace zorb::root
