// The LaTeX preview's compile and download, and link metadata, against the
// development backend and web server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "api/backend/backend_fixture.h"
#include "app/conversation/artifacts/latex_pdf_loader.h"
#include "app/conversation/artifacts/link_metadata.h"
#include "platform/http/url_error.h"
#include "platform/ui/render/pdf_document.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::conversation::artifacts {
namespace {

namespace fs = std::filesystem;
using backend::testing::run;

class ArtifactsEndToEnd : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    devbackend::serveArtifactPages(web_);
    ASSERT_TRUE(web_.start());
    backend_ = makeBackend();
    signIn(*backend_);
    folder_ = fs::temp_directory_path() / ("artifacts-e2e-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    services_.runCode = [this](models::CodeRunRequest r) {
      ++runs_;
      return backend_->assistant().runCode(std::move(r));
    };
    services_.temporaryDirectory = folder_;
    services_.log = [this](const std::string& line, int) { log_.push_back(line); };
  }
  void TearDown() override {
    web_.stop();
    fs::remove_all(folder_);
  }
  Result<std::string> load(const markdown::RawArtifact& artifact) {
    return run(loadLatexPreview(services_, model_, artifact));
  }

  devbackend::DevWebServer web_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  fs::path folder_;
  LatexPdfServices services_;
  std::shared_ptr<ArtifactSheetViewModel> model_ = std::make_shared<ArtifactSheetViewModel>(true);
  int runs_ = 0;
  std::vector<std::string> log_;
};

TEST_F(ArtifactsEndToEnd, ALatexArtifactCompilesDownloadsAndIsSavedUnderASafeName) {
  markdown::RawArtifact first{"l1", "../Report: Q1", "text/latex", "\\section{Sales}\nUp 4%", false};
  auto pdf = load(first);
  ASSERT_TRUE(pdf.ok()) << pdf.error().describe();
  EXPECT_TRUE(pdf->starts_with("%PDF-"));
  auto doc = ui::PdfDocument::openData(*pdf, "document.pdf");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->pageCount(), 1);
  auto file = model_->loadedLocalURL(pdfKey(first));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "_Report_ Q1.pdf");
  EXPECT_TRUE(fs::equivalent(file->parent_path().parent_path(), folder_ / "PDF"));
  EXPECT_EQ(log_.front(), "Starting to load latex preview");

  // The second artifact gets its own PDF and file; the first one's stays.
  markdown::RawArtifact second{"l2", "Other", "text/latex", "\\section{Costs}", false};
  ASSERT_TRUE(load(second).ok());
  EXPECT_EQ(runs_, 2);
  EXPECT_TRUE(fs::exists(*file));
  EXPECT_TRUE(fs::exists(*model_->loadedLocalURL(pdfKey(second))));
  EXPECT_NE(model_->loaded(pdfKey(second))->data, model_->loaded(pdfKey(first))->data);

  // Shown again: from the model, with no request.
  ASSERT_TRUE(load(first).ok());
  EXPECT_EQ(runs_, 2);
}

TEST_F(ArtifactsEndToEnd, EachRunnerFaultGivesItsErrorAndCachesNothing) {
  struct Case {
    const char* marker;
    const char* error;
  } cases[] = {
      {"[runner:no-output]", "The document produced no PDF"},
      {"[runner:not-url]", "Error loading PDF"},
      {"[runner:status]", "Error loading PDF (HTTP 500)"},
      {"[runner:not-pdf]", "Error loading PDF"},
  };
  for (const Case& c : cases) {
    markdown::RawArtifact a{c.marker, "Broken", "text/latex", std::string("x ") + c.marker, false};
    auto pdf = load(a);
    ASSERT_FALSE(pdf.ok()) << c.marker;
    EXPECT_TRUE(pdf.error().message().starts_with(c.error)) << c.marker << ": " << pdf.error().message();
    EXPECT_FALSE(model_->loaded(pdfKey(a))) << c.marker;
  }
  EXPECT_FALSE(fs::exists(folder_ / "PDF"));
}

TEST_F(ArtifactsEndToEnd, LinkPagesGiveTheirHeadsAndFailuresAreErrors) {
  const std::string base = web_.baseURL() + "/links/";
  auto article = run(fetchLinkMetadata(base + "article", 5, 1 << 20));
  ASSERT_TRUE(article.ok()) << article.error().describe();
  EXPECT_EQ(article->title, "Bread & butter");
  EXPECT_EQ(article->imageURL, base + "image.png");
  EXPECT_EQ(article->iconURL, base + "image.png");
  EXPECT_FALSE(article->remoteVideoURL);
  EXPECT_EQ(run(fetchLinkMetadata(base + "video", 5, 1 << 20))->remoteVideoURL, "https://video.example/v.mp4");
  EXPECT_EQ(run(fetchLinkMetadata(base + "latin1", 5, 1 << 20))->title, "Café crème");
  EXPECT_EQ(run(fetchLinkMetadata(base + "no-image", 5, 1 << 20))->imageURL, std::nullopt);

  EXPECT_FALSE(run(fetchLinkMetadata(base + "no-head", 5, 1 << 20)).ok());
  EXPECT_FALSE(run(fetchLinkMetadata(base + "missing", 5, 1 << 20)).ok());
  auto huge = run(fetchLinkMetadata(base + "huge", 5, 1 << 20));
  ASSERT_FALSE(huge.ok());
  EXPECT_TRUE(http::isUrlError(huge.error(), http::UrlErrorCode::dataLengthExceedsMaximum));
  EXPECT_FALSE(run(fetchLinkMetadata("ftp://127.0.0.1/x", 5, 1 << 20)).ok());

  // A server that takes the connection and never answers.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  auto hung = run(fetchLinkMetadata("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", 0.5, 1 << 20));
  ::close(silent);
  ASSERT_FALSE(hung.ok());
  EXPECT_TRUE(http::isUrlError(hung.error(), http::UrlErrorCode::timedOut)) << hung.error().describe();
}

}  // namespace
}  // namespace zorb::conversation::artifacts
