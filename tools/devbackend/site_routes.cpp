#include "tools/devbackend/site_routes.h"

#include <string>

namespace zorb::devbackend {
namespace {

std::string hostAfter(const std::string& path, const std::string& prefix) {
  std::string host = path.substr(prefix.size());
  if (auto slash = host.find('/'); slash != std::string::npos) host.resize(slash);
  return host;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

DevWebServer::Response association(const DevWebServer::Request& request) {
  const std::string host = hostAfter(request.path, "/a/v1/");
  const std::string links = R"({"applinks":{"details":[{"appIDs":["ABCDE.app.example"],"components":[{"/":"/*"}]}]}})";
  if (startsWith(host, "big")) return {200, "application/json", std::string(1 << 20, ' ') + links};
  if (startsWith(host, "broken")) return {200, "application/json", "applinks \xff\xfe"};
  if (host.find("app") != std::string::npos) return {200, "application/json", links};
  return {404, "text/html", "<html><body>Not Found</body></html>"};
}

DevWebServer::Response homePage(const DevWebServer::Request& request) {
  const std::string host = hostAfter(request.path, "/site/");
  std::string head;
  if (startsWith(host, "touch")) {
    head = R"(<LINK href="/touch-180.png" sizes="180x180" REL="apple-touch-icon">)"
           R"(<link rel="icon" href="/first.ico"><link rel="icon" href="/second.png">)";
  } else if (startsWith(host, "og")) {
    head = R"(<meta property="og:image" content="https://cdn.example/og.png">)";
  } else if (!startsWith(host, "plain")) {
    head = R"(<link rel="icon" href="favicon.ico"><link rel="icon" type="image/png" href="../img/logo.png">)";
  }
  return {200, "text/html", "<!doctype html><html><head><title>" + host + "</title>" + head +
                                "</head><body><h1>" + host + "</h1></body></html>"};
}

}  // namespace

void serveSites(DevWebServer& web) {
  web.route("/a/v1/", association);
  web.route("/site/", homePage);
}

}  // namespace zorb::devbackend
