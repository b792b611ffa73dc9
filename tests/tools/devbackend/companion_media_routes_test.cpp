// The companion service's picture and music routes on the development web
// server: signed-in callers only, POST with a JSON object, pictures that are
// PNGs drawn from the prompt, music that is a short WAV, and the markers.
#include "tools/devbackend/companion_media_routes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/foundation/base64.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {
namespace {

struct Answer {
  int status = 0;
  std::string body;
};

// One request on a connection of its own, read to its end.
Answer send(int port, const std::string& method, const std::string& path, const std::string& body,
            const std::string& cookie) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return {};
  }
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!cookie.empty()) request += "Cookie: sso=" + cookie + "; sso-rw=" + cookie + "\r\n";
  request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  (void)!::write(fd, request.data(), request.size());
  std::string raw;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) raw.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  Answer answer;
  if (raw.size() > 12) answer.status = std::stoi(raw.substr(9, 3));
  if (auto end = raw.find("\r\n\r\n"); end != std::string::npos) answer.body = raw.substr(end + 4);
  return answer;
}

class CompanionMediaRoutesTest : public ::testing::Test {
 protected:
  CompanionMediaRoutesTest() {
    serveCompanionMedia(web, accounts);
    EXPECT_TRUE(web.start());
    cookie = accounts.signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2, "alice@example.com", "", ""}).cookie;
  }
  DevWebServer web;
  AccountRegistry accounts;
  std::string cookie;
};

TEST_F(CompanionMediaRoutesTest, SignedInCallersGetPicturesAndMusic) {
  const Answer pictures = send(web.port(), "POST", "/http/avatars/background-image",
                               R"({"input":{"prompt":"a beach","character":"mirel","model":"flux","output_mode":"base64"}})",
                               cookie);
  ASSERT_EQ(pictures.status, 200);
  nlohmann::json reply = nlohmann::json::parse(pictures.body);
  ASSERT_EQ(reply["images_base64"].size(), 2u);
  EXPECT_TRUE(reply["prompt_id"].is_string());
  for (const auto& image : reply["images_base64"]) {
    auto bytes = foundation::base64Decode(image.get<std::string>());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
  }
  const Answer music = send(web.port(), "POST", "/http/avatars/background-music",
                            R"({"text":"waves","duration_seconds":22,"prompt_influence":0.8})", cookie);
  ASSERT_EQ(music.status, 200);
  EXPECT_EQ(music.body.substr(0, 4), "RIFF");
  EXPECT_EQ(music.body.substr(8, 4), "WAVE");
  // At most 3 s of 16-bit mono at 24 kHz.
  EXPECT_LE(music.body.size(), 3u * 24000 * 2 + 100);
}

TEST_F(CompanionMediaRoutesTest, RefusalsAndMarkers) {
  const std::string body = R"({"input":{"prompt":"a beach"}})";
  struct Case {
    std::string method, path, body, cookie;
    int status;
  } cases[] = {
      {"POST", "/http/avatars/background-image", body, "", 401},
      {"POST", "/http/avatars/background-image", body, "not-a-session", 401},
      {"GET", "/http/avatars/background-music", "", cookie, 405},
      {"POST", "/http/avatars/background-music", "[1,2]", cookie, 400},
      {"POST", "/http/avatars/background-image", R"({"input":{"prompt":"x [fault:500]"}})", cookie, 500},
      {"POST", "/http/avatars/background-music", R"({"text":"x [fault:204]"})", cookie, 204},
  };
  for (const Case& c : cases) EXPECT_EQ(send(web.port(), c.method, c.path, c.body, c.cookie).status, c.status) << c.path;

  EXPECT_TRUE(nlohmann::json::parse(answerBackgroundImages({{"input", {{"prompt", "[fault:nopictures]"}}}}).body)["images_base64"].empty());
  EXPECT_EQ(nlohmann::json::parse(answerBackgroundImages({{"input", {{"prompt", "[count:3]"}}}}).body)["images_base64"].size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(answerBackgroundImages({{"input", {{"prompt", "[fault:badbase64]"}}}}).body)["images_base64"][1],
            "not base64 ***");
  EXPECT_EQ(answerBackgroundMusic({{"text", "[fault:notaudio]"}}).body, "this is no audio");
  // A grey first picture differs from the coloured one of the same prompt.
  EXPECT_NE(drawBackground("p", 32, 32, true), drawBackground("p", 32, 32, false));
}

}  // namespace
}  // namespace zorb::devbackend
