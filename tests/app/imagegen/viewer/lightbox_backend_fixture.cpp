#include "app/imagegen/viewer/lightbox_backend_fixture.h"

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/viewer/lightbox_engine_link.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

LightboxBackendTest::LightboxBackendTest() : ImageGenBackendFixture("lightbox-backend") {}
LightboxBackendTest::~LightboxBackendTest() = default;

void LightboxBackendTest::SetUp() {
  ImageGenBackendFixture::SetUp();
  if (HasFatalFailure()) return;
  manager_ = std::make_unique<ImageGenerationManager>(
      loop_, ImageGenerationManager::Dependencies{
                 .sockets = sockets_->factory(),
                 .session = &session_,
                 .settings = settings_.get(),
                 .feedURL = [] { return std::string("ws://127.0.0.1:9/ws/lumora/listen"); },
                 .assetOrigins = {web_.baseURL()},
                 .isSignedIn = [] { return false; },
                 .backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; },
                 .home = home_,
                 .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}},
                 .workers = &pool_,
                 .conversations = [this] { return store_; }});
  subs_.push_back(manager_->signals().showErrorMessage().sink([this](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts_.push_back(t->message);
  }));
  library_ = std::make_unique<photos::PhotoLibrary>(home_ / "PhotoLibrary");
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  link_ = std::make_unique<LightboxEngineLink>(loop_, *manager_, &store_->channels(), [this] { return web_.baseURL(); });
  uploader_ = std::make_unique<LumoraImageUpload>(
      loop_, LumoraImageUpload::Services{.uploadFile = [this](std::string jpeg) {
        return backend_->media().uploadPicture("retry.jpg", std::move(jpeg));
      }});
}

void LightboxBackendTest::TearDown() {
  window_->setRootViewController(nullptr);
  lightbox_.reset();
  subs_.clear();
  link_.reset();
  ImageGenBackendFixture::TearDown();
}

LightboxServices LightboxBackendTest::services() {
  LightboxServices s = link_->services(timeline_);
  s.generation.upload = [this](std::string jpeg) { return uploader_->upload(std::move(jpeg)); };
  s.generation.uploadAssetsServer = [] { return std::string("https://uploads.zorb.dev/"); };
  s.generation.photoAssetIDToLumoraImage = [this]() -> std::map<std::string, LumoraImage>& { return uploaded_; };
  s.screens.mainViewModelExists = [] { return true; };
  s.media.photoSaving =
      std::make_shared<LightboxPhotoSaving>(LightboxPhotoSavingServices{.library = library_.get(), .pool = &pool_});
  return s;
}

void LightboxBackendTest::open(LumoraImage item, LightboxServices s) {
  lightbox_ = LumoraLightboxViewController::make(std::move(s), std::move(item), false, false);
  window_->setRootViewController(lightbox_);
  window_->layoutIfNeeded();
}

LumoraImage LightboxBackendTest::picture() {
  LumoraImage item;
  item.imageURL = web_.baseURL() + "/lumora/pictures/heron.png";
  item.stableID = "heron";
  item.gridIndex = 0;
  item.progress = 100;
  item.aspectRatio = 1;
  item.prompt.prompt = "a heron in the reeds";
  ui::PixelBuffer pixels(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pixels.set(x, y, {40, static_cast<std::uint8_t>(2 * x), 160, 255});
  manager_->urlToImage().insert(*item.imageURL, ui::Image::fromPixels(pixels));
  return item;
}

ui::View* LightboxBackendTest::findId(const std::string& id, ui::View* root) const {
  if (root->accessibilityIdentifier() == id) return root;
  for (const auto& child : root->subviews()) {
    if (auto* found = findId(id, child.get())) return found;
  }
  return nullptr;
}

void LightboxBackendTest::tapView(ui::View& view) {
  window_->layoutIfNeeded();
  const ui::Rect f = view.convert(view.bounds(), nullptr);
  window_->touchDown(1, {f.midX(), f.midY()});
  window_->touchUp(1, {f.midX(), f.midY()});
  window_->layoutIfNeeded();
}

std::vector<fs::path> LightboxBackendTest::savedVideos() const {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(home_ / "PhotoLibrary" / "Videos", ec); !ec && it != fs::directory_iterator();
       ++it) {
    out.push_back(it->path());
  }
  return out;
}

}  // namespace zorb::imagegen
