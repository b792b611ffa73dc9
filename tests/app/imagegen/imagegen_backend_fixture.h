// The world the image generation tests meet end to end: the development
// backend on loopback with a signed-in client, its web server serving the
// media the replies name, a home folder of the test's own with its settings,
// scripted feed sockets, and the real conversation store, which takes the
// engine's hooks from `manager_` once a test has made one. The set-up's code
// is compiled once, in imagegen_backend_fixture.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "api/backend/backend_fixture.h"
#include "platform/http/url_session.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::chat {
class ConversationsManager;
}  // namespace zorb::chat
namespace zorb::foundation {
class UserDefaults;
}  // namespace zorb::foundation
namespace zorb::websocket {
class ScriptedWebSockets;
}  // namespace zorb::websocket

namespace zorb::imagegen {

class ImageGenerationManager;

class ImageGenBackendFixture : public backend::testing::BackendFixture {
 protected:
  // The home folder is `homeName` and the process id, in the temporary folder.
  explicit ImageGenBackendFixture(std::string homeName);
  ~ImageGenBackendFixture() override;

  void SetUp() override;
  // Drops the manager and the store, then the home folder.
  void TearDown() override;

  runtime::MainLoop loop_;
  devbackend::DevWebServer web_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::filesystem::path home_;
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<websocket::ScriptedWebSockets> sockets_;
  std::shared_ptr<chat::ConversationsManager> store_;
  std::unique_ptr<ImageGenerationManager> manager_;

 private:
  std::string homeName_;
};

}  // namespace zorb::imagegen
