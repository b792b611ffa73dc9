#include "tools/devbackend/artifact_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <map>
#include <mutex>
#include <sstream>

#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/favicon_route.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct Runs {
  std::mutex mutex;
  DevWebServer* web = nullptr;
  int next = 0;
  std::map<int, std::string> pdfs;
};

Runs& runs() {
  static Runs r;
  return r;
}

std::string page(const std::string& head, const std::string& body = "<p>Body</p>") {
  return "<!DOCTYPE html><html><head>" + head + "</head><body>" + body + "</body></html>";
}

}  // namespace

std::string latexPdf(const std::string& source) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&appendBytes, &out, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  std::istringstream lines(source);
  std::string line;
  double y = 72;
  while (std::getline(lines, line) && y < 800) {
    cairo_move_to(cr, 56, y);
    cairo_show_text(cr, line.c_str());
    y += 20;
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

void answerLatexRun(const std::string& source, zorb_api::RunCodeResponse& response) {
  Runs& r = runs();
  std::lock_guard lock(r.mutex);
  response.set_success(true);
  response.set_stdout("This is pdfTeX (development runner)\n");
  if (source.find("[runner:no-output]") != std::string::npos) {
    response.set_success(false);
    response.set_stderr("! LaTeX Error: the document produced no output.");
    return;
  }
  auto& files = *response.mutable_output_files();
  if (source.find("[runner:not-url]") != std::string::npos) {
    files["document.pdf"] = "not a url";
    return;
  }
  const int id = ++r.next;
  std::string name = "document.pdf";
  if (source.find("[runner:status]") != std::string::npos) name = "missing.pdf";
  if (source.find("[runner:not-pdf]") != std::string::npos) name = "page.pdf";
  if (name == "document.pdf") r.pdfs[id] = latexPdf(source);
  const std::string base = r.web ? r.web->baseURL() : std::string("http://127.0.0.1");
  files["document.pdf"] = base + "/artifacts/runs/" + std::to_string(id) + "/" + name;
}

void serveArtifactPages(DevWebServer& web) {
  {
    Runs& r = runs();
    std::lock_guard lock(r.mutex);
    r.web = &web;
  }
  web.onStop([&web] {
    Runs& r = runs();
    std::lock_guard lock(r.mutex);
    if (r.web == &web) r.web = nullptr;
  });
  web.route("/artifacts/runs/", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    const std::string rest = request.path.substr(std::string("/artifacts/runs/").size());
    const auto slash = rest.find('/');
    const std::string name = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (name == "page.pdf") return {200, "text/html", page("<title>Sign in</title>")};
    if (name != "document.pdf") return {500, "text/plain", "the runner lost the file"};
    Runs& r = runs();
    std::lock_guard lock(r.mutex);
    auto it = r.pdfs.find(std::atoi(rest.substr(0, slash).c_str()));
    if (it == r.pdfs.end()) return {404, "text/plain", "no such run"};
    return {200, "application/pdf", it->second};
  });
  web.route("/links/", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    const std::string name = request.path.substr(std::string("/links/").size());
    const std::string icon = R"(<link rel="icon" href="image.png">)";
    if (name == "article") {
      return {200, "text/html; charset=utf-8",
              page("<title>Fallback</title><meta property=\"og:title\" content=\"Bread &amp; butter\">" + icon +
                   R"(<meta property="og:image" content="/links/image.png">)")};
    }
    if (name == "video") {
      return {200, "text/html", page("<title>A film</title>" + icon +
                                     R"(<meta property="og:image" content="image.png"><meta property="og:video" content="https://video.example/v.mp4">)")};
    }
    if (name == "forum") {
      return {200, "text/html",
              page("<title>From the cooking community on Reddit: Pasta tips</title>" + icon +
                   R"(<meta name="twitter:image" content="image.png">)")};
    }
    if (name == "no-image") return {200, "text/html", page("<title>Only a title</title>")};
    if (name == "latin1") {
      return {200, "text/html; charset=iso-8859-1",
              page("<meta charset=\"iso-8859-1\"><title>Caf\xE9 cr\xE8me</title><meta property=\"og:image\" content=\"image.png\">")};
    }
    if (name == "no-head") return {200, "text/html", "just text, no markup"};
    if (name == "huge") return {200, "text/html", page("<title>Huge</title>", std::string(3 * 1024 * 1024, 'x'))};
    if (name == "image.png") return {200, "image/png", faviconPng("links.example", 64)};
    return {404, "text/plain", "no such page"};
  });
}

}  // namespace zorb::devbackend
