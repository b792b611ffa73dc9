#include "app/conversation/artifacts/latex_pdf_loader.h"

#include <fstream>
#include <system_error>

#include "api/backend/backend_error.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/url.h"
#include "platform/http/url_session.h"

namespace zorb::conversation::artifacts {

namespace fs = std::filesystem;

namespace {

constexpr int kNetwork = 4;
constexpr int kError = 2;

void logLine(const LatexPdfServices& s, const std::string& line, int level) {
  if (s.log) {
    s.log(line, level);
  } else {
    telemetry::logMessage(line, static_cast<telemetry::LogLevel>(level));
  }
}

Error previewError(const std::string& message) { return Error("latex_preview", message); }

std::string hexKey(const std::string& key) {
  std::size_t h = std::hash<std::string>{}(key);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016zx", h);
  return buf;
}

}  // namespace

std::string safePdfFileName(const std::string& title) {
  std::string name;
  for (unsigned char c : title) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|') {
      name += '_';
    } else {
      name += static_cast<char>(c);
    }
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
  if (name.size() > 80) {
    name.resize(80);
    // Never end inside a UTF-8 sequence.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80)) name.pop_back();
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) name = "Artifact";
  return name + ".pdf";
}

runtime::Task<Result<std::string>> loadLatexPreview(LatexPdfServices services,
                                                    std::shared_ptr<ArtifactSheetViewModel> model,
                                                    markdown::RawArtifact artifact) {
  logLine(services, "Starting to load latex preview", kNetwork);
  const std::string key = pdfKey(artifact);
  if (const auto* loaded = model->loaded(key); loaded && !loaded->data.empty()) co_return loaded->data;

  models::CodeRunRequest request{.language = "latex", .code = artifact.content};
  auto answer = co_await services.runCode(std::move(request));
  if (!answer.ok()) {
    logLine(services, "[ArtifactPDFPreviewView]: Could not run code: " + backend::readableDescription(answer.error()),
            kError);
    co_return previewError(backend::readableDescription(answer.error()));
  }
  const auto& files = answer.value().outputFiles;
  auto file = files.find("document.pdf");
  if (file == files.end()) {
    const std::string& errors = answer.value().standardError;
    const std::string why = errors.empty() ? "The document produced no PDF" : "The document produced no PDF: " + errors;
    logLine(services, "[ArtifactPDFPreviewView]: " + why, kError);
    co_return previewError(why);
  }
  auto url = foundation::Url::parse(file->second);
  if (!url.ok() || (url->scheme() != "http" && url->scheme() != "https") || !url->host() || url->host()->empty()) {
    co_return previewError("Error loading PDF");
  }
  http::HttpRequest get{.url = url->absoluteString(),
                        .timeout = std::chrono::milliseconds(static_cast<long>(services.downloadTimeoutSeconds * 1000)),
                        .followRedirects = true,
                        .maxBodyBytes = http::kDocumentBodyLimit};
  auto response = co_await http::UrlSession::shared().data(std::move(get));
  if (!response.ok()) {
    logLine(services, "[ArtifactPDFPreviewView]: Could not run code: " + response.error().describe(), kError);
    co_return response.error();
  }
  if (response->statusCode < 200 || response->statusCode > 299) {
    const std::string why = "Error loading PDF (HTTP " + std::to_string(response->statusCode) + ")";
    logLine(services, "[ArtifactPDFPreviewView]: Could not run code: " + why, kError);
    co_return previewError(why);
  }
  if (!response->body.starts_with("%PDF-")) {
    logLine(services, "[ArtifactPDFPreviewView]: Could not run code: the download is not a PDF", kError);
    co_return previewError("Error loading PDF");
  }
  std::string bytes = std::move(response->body);
  model->setLoadedData(key, bytes);

  const fs::path folder = services.temporaryDirectory / "PDF" / hexKey(key);
  const fs::path target = folder / safePdfFileName(artifact.title);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (ec) {
    logLine(services, "[ArtifactPDFPreviewView]: Could not run code: " + ec.message(), kError);
    co_return previewError(ec.message());
  }
  model->setLoadedLocalFile(key, target);
  co_return bytes;
}

}  // namespace zorb::conversation::artifacts
