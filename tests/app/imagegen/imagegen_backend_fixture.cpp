/*
 * Sets up and takes down the world the image generation tests share. The base fixture comes first,
 * because the web server and the signed-in client build on its backend. The store asks for the
 * engine's hooks through a callback that reads `manager_` when called, so a test may make its
 * manager after SetUp().
 */
#include "app/imagegen/imagegen_backend_fixture.h"

#include <unistd.h>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

ImageGenBackendFixture::ImageGenBackendFixture(std::string homeName) : homeName_(std::move(homeName)) {}
ImageGenBackendFixture::~ImageGenBackendFixture() = default;

void ImageGenBackendFixture::SetUp() {
  BackendFixture::SetUp();
  ASSERT_TRUE(web_.start());
  server_.serveReplyMedia(web_);
  backend_ = makeBackend();
  signIn(*backend_);
  home_ = fs::temp_directory_path() / (homeName_ + "-" + std::to_string(::getpid()));
  // A process id can come round again, so remains of an earlier run are cleared first.
  fs::remove_all(home_);
  fs::create_directories(home_);
  settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
  sockets_ = std::make_unique<websocket::ScriptedWebSockets>();
  chat::ChatStoreServices services;
  services.imageGenerationManager = [this] {
    // Until a test makes a manager, the store gets a null pointer.
    return manager_ ? manager_->hooks() : std::shared_ptr<chat::ImageGenerationHooks>();
  };
  store_ = chat::ConversationsManager::create(loop_, [api = backend_] { return api; }, services);
}

void ImageGenBackendFixture::TearDown() {
  manager_.reset();
  store_.reset();
  fs::remove_all(home_);
}

}  // namespace zorb::imagegen
