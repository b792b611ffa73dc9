#include "tools/devbackend/artifact_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cctype>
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

bool promptNames(const std::string& prompt, const char* word) {
  std::string lower;
  for (char c : prompt) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

std::string artifact(const char* id, const char* title, const char* type, const std::string& body) {
  return std::string("<ordaArtifact artifact_id=\"") + id + "\" artifact_version_id=\"v1\" title=\"" + title +
         "\" contentType=\"" + type + "\">\n" + body + "\n</ordaArtifact>\n\n";
}

std::string artifactToolCard(const char* name, const char* args, const char* id) {
  return std::string("<orda:tool_usage_card><orda:tool_name>") + name + "</orda:tool_name><orda:tool_args>" + args +
         "</orda:tool_args><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id></orda:tool_usage_card>\n\n";
}

}  // namespace

std::string artifactKeywordText(const std::string& prompt) {
  std::string text;
  if (promptNames(prompt, "webpage")) {
    text += "A landing page:\n\n" + artifact("page-1", "Landing page", "text/html",
                                               "<!DOCTYPE html>\n<html><body style=\"font-family:sans-serif\">\n"
                                               "<h1>Fresh bread</h1>\n<p>Baked every morning.</p>\n"
                                               "<a href=\"https://example.com/order\">Order</a>\n</body></html>");
  }
  if (promptNames(prompt, "drawing")) {
    text += "A drawing:\n\n" + artifact("svg-1", "Sun", "image/svg+xml",
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\">\n"
                                          "  <rect width=\"200\" height=\"120\" fill=\"#9cf\"/>\n"
                                          "  <circle cx=\"100\" cy=\"60\" r=\"36\" fill=\"#fc3\"/>\n</svg>");
  }
  if (promptNames(prompt, "paper")) {
    text += "The paper:\n\n" + artifact("paper-1", "Quarterly report", "text/latex",
                                          "\\documentclass{article}\n\\begin{document}\n\\section{Sales}\n"
                                          "Sales rose by 4\\%.\n\\end{document}");
  }
  if (promptNames(prompt, "program")) {
    // A code artifact's body is the program itself: its content type names
    // the language, and no fence wraps it.
    text += "The program:\n\n" + artifact("prog-1", "Fibonacci", "text/python",
                                            "def fib(n):\n    a, b = 0, 1\n"
                                            "    for _ in range(n):\n        yield a\n        a, b = b, a + b");
  }
  if (promptNames(prompt, "malformed")) {
    text += "<ordaArtifact title=\"Out of order\" artifact_id=\"bad-1\" artifact_version_id=\"v1\" "
            "contentType=\"text/plain\">\nlost\n</ordaArtifact>\n\n";
  }
  if (promptNames(prompt, "links")) {
    std::string base = "http://127.0.0.1";
    {
      Runs& r = runs();
      std::lock_guard lock(r.mutex);
      if (r.web) base = r.web->baseURL();
    }
    text += "Read more:\n\n```\norda_link_preview\n" + base + "/links/article\n```\n\n";
    text += "```\n- [Bread and butter](" + base + "/links/article)\n- [A film](" + base + "/links/video)\n- [Pasta](" +
            base + "/links/forum)\n```\n\n";
  }
  if (promptNames(prompt, "toolcards")) {
    text += artifactToolCard("web_search", R"({"query":"bread"})", "tool-1") +
            artifactToolCard("browse_page", R"({"url":"https://example.com/bread"})", "tool-2") +
            artifactToolCard("code_execution", R"j({"code":"print(1)"})j", "tool-3");
  }
  return text;
}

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
