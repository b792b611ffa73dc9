#include "tools/zorb/imagine_tab.h"

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/input/image_input_configuration.h"
#include "app/imagegen/input/image_mode_input_model.h"
#include "app/imagegen/input/image_mode_input_view.h"
#include "app/input/toolbar/toolbar_image_controls.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "app/root/image_page.h"
#include "app/root/image_engine.h"
#include "app/root/zorb_app.h"
#include "platform/foundation/file_utils.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/scene.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using namespace ui::nodes;
namespace fs = std::filesystem;

// How long the initial feed and the redraws after the pictures may take.
constexpr auto kInitialFeedWait = 20s;
constexpr auto kSettle = 300ms;
// How long the picked and taken pictures may take to upload and start.
constexpr auto kUploadWait = 30s;
// A typed prompt long enough for the character counter (350 at most).
constexpr const char* kTypedPrompt =
    "a lighthouse on a black basalt cliff at dusk, waves breaking white below, the lamp just lit, gulls "
    "circling in the last orange light, a narrow stair cut into the rock, oil painting with thick brush "
    "strokes, warm and cold colours side by side, in the style of a nineteenth-century seascape";

int failImagineTab(const std::string& what) {
  TerminalText(stderr).print("zorb: imagine: " + what + "\n");
  return 1;
}

// The lightbox of an upload in the program: prints what it is asked to
// show and counts the videos it starts and the errors it shows.
class PrintedLightbox final : public imagegen::UploadLightbox {
 public:
  PrintedLightbox(imagegen::LumoraImage item, int* videos, int* errors)
      : item_(std::move(item)), videos_(videos), errors_(errors) {}
  void showPicture(const ui::Image&) override {}
  void showOverlay(const std::string& text) override {
    overlay_ = text;
    print("overlay: " + text);
  }
  void hideOverlay() override { overlay_.clear(); }
  std::string overlayText() const override { return overlay_; }
  void loadContent(const imagegen::LumoraImage& item) override {
    item_ = item;
    print("item: " + item.imageURL.value_or("(no address)"));
  }
  void startVideoGeneration(const std::optional<std::string>&, const std::string& source) override {
    ++*videos_;
    print("video: " + item_.imageURL.value_or("(no address)") + " (" + source + ")");
  }
  void showUploadError(const std::string& message, std::function<void()>) override {
    ++*errors_;
    print("upload error: " + message);
  }
  void hideUploadError() override {}
  void showUploadingOverlay(const std::string&, const std::string&, const std::optional<std::string>&) override {
    showOverlay("Uploading...");
  }
  void pausePlayers() override {}

 private:
  static void print(const std::string& line) { TerminalText(stdout).print(line + "\n"); }
  imagegen::LumoraImage item_;
  std::string overlay_;
  int* videos_;
  int* errors_;
};

std::optional<ui::Image> readPicture(const std::string& path) {
  auto picture = ui::readImageFile(path);
  if (!picture) {
    TerminalText(stderr).print("zorb: imagine: cannot read " + path + ": " + picture.error().message() + "\n");
    return std::nullopt;
  }
  return std::move(*picture);
}

// The chat screen's stand-in in the program: a plain controller whose view
// the image page fills.
class ImageTabChat final : public ui::ViewController {
 public:
  std::string className() const override { return "ChatViewController"; }
};

}  // namespace

Result<bool> parseImagineTabOption(std::span<const char* const> arguments, std::size_t& i, ImagineTabOptions& options) {
  const std::string_view argument = arguments[i];
  std::optional<std::string>* slot = nullptr;
  if (argument == "--png-feed") slot = &options.pngFeed;
  if (argument == "--png-input") slot = &options.pngInput;
  if (argument == "--camera") slot = &options.camera;
  if (argument == "--photos") slot = &options.photos;
  if (argument == "--pick") {
    // The pictures up to the next option.
    while (i + 1 < arguments.size() && !std::string_view(arguments[i + 1]).starts_with("--")) {
      options.pick.emplace_back(arguments[++i]);
    }
    if (options.pick.empty()) return Error("usage", "--pick needs at least one picture");
    return true;
  }
  if (!slot) return false;
  if (i + 1 >= arguments.size() || std::string_view(arguments[i + 1]).empty() ||
      std::string_view(arguments[i + 1]).starts_with("--")) {
    return Error("usage", std::string(argument) + (argument == "--camera" ? " needs a picture" : " needs a folder"));
  }
  *slot = std::string(arguments[++i]);
  return true;
}

namespace {

runtime::Task<backend::CallOutcome<zorb_api::FileMetadata>> uploadThrough(
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend, std::string jpeg) {
  return root::uploadImageTabPicture(backend ? backend() : nullptr, std::move(jpeg));
}

}  // namespace

struct ImagineTab {
  // The app whose window the feed and input pictures are drawn from.
  AppRun* run = nullptr;
  struct Look {
    ScreenLook look;
    std::string name;
    std::unique_ptr<ui::TestApp> app;
    std::shared_ptr<ImageTabChat> chat;
    std::shared_ptr<root::ImageTabPage> page;
    std::shared_ptr<ui::HostingController> toolbar;
  };

  runtime::MainLoop* loop = nullptr;
  imagegen::ImageGenerationManager* manager = nullptr;
  ImagineTabOptions options;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  // The photo library the strip shows, and its model, which every look's
  // feed shares.
  std::unique_ptr<runtime::ThreadPool> pool;
  std::unique_ptr<photos::PhotoLibrary> library;
  std::unique_ptr<imagegen::LumoraCameraRollViewModel> cameraRoll;
  runtime::CurrentValueSubject<imagegen::SidebarLayout> page{imagegen::SidebarLayout::lumora};
  std::shared_ptr<imagegen::ImageInputEngine> input = std::make_shared<imagegen::ImageInputEngine>();
  imagegen::ImageInputConfiguration configuration;
  std::shared_ptr<imagegen::ImageModeInputModel> bar;
  std::shared_ptr<input::ToolbarViewModel> toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  std::vector<Look> looks;
  std::optional<std::string> error;
  // The flows' lightboxes and what they started.
  std::vector<std::shared_ptr<imagegen::UploadLightbox>> lightboxes;
  int videos = 0;
  int uploadErrors = 0;

  ~ImagineTab() {
    // The screens go before the engine link and the strip's model they read.
    looks.clear();
    bar.reset();
    cameraRoll.reset();
  }
};

std::shared_ptr<ImagineTab> startImagineTab(
    AppRun& run, imagegen::ImageGenerationManager& manager, const ImagineTabOptions& options,
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend, std::string assetsServer,
    std::filesystem::path photoLibrary) {
  if (!options.any()) return nullptr;
  runtime::MainLoop& loop = run.app->loop();
  auto tab = std::make_shared<ImagineTab>();
  tab->run = &run;
  tab->options = options;
  // The picker and camera flows still run on a page of their own.
  if (options.pick.empty() && !options.camera) return tab;
  tab->loop = &loop;
  tab->manager = &manager;
  tab->options = options;
  tab->pool = std::make_unique<runtime::ThreadPool>(1, loop);
  tab->library = std::make_unique<photos::PhotoLibrary>(options.photos ? fs::path(*options.photos) : photoLibrary);
  tab->cameraRoll = std::make_unique<imagegen::LumoraCameraRollViewModel>(loop, *tab->pool, *tab->library,
                                                                          imagegen::LumoraCameraRollViewModel::Services{});
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    tab->error = fonts.error().message();
    return tab;
  }
  tab->fonts = std::move(*fonts);
  imagegen::linkImageInputEngine(*tab->input, manager);
  tab->input->micPermissionStatus = [] { return voice::ZorbSpeechPermissionStatus::granted; };
  tab->configuration.ios_lumora_prompt_max_chars.send(350);
  tab->configuration.ios_lumora_speech_prompt_max_chars.send(200);
  tab->configuration.ios_lumora_enable_camera_popover.send(true);
  tab->bar = std::make_shared<imagegen::ImageModeInputModel>(
      imagegen::ImageModeInputServices{.loop = &loop, .engine = tab->input, .configuration = &tab->configuration});
  tab->bar->start();

  const TerminalText out(stdout);
  for (const ScreenLook look : {ScreenLook{false, kPhoneSize}, ScreenLook{true, kPhoneSize},
                                ScreenLook{false, kTabletSize}, ScreenLook{true, kTabletSize}}) {
    ImagineTab::Look l;
    l.look = look;
    l.name = std::string(look.size.width >= 600 ? "tablet" : "phone") + (look.dark ? "-dark" : "-light");
    l.app = std::make_unique<ui::TestApp>(testAppOptions(look, *tab->fonts));
    l.chat = std::make_shared<ImageTabChat>();
    l.app->setRoot(l.chat);
    root::ImageTabPageParts parts{.loop = &loop,
                            .manager = &manager,
                            .input = tab->input,
                            .page = &tab->page,
                            .isSignedIn = [] { return true; },
                            .print = {}};
    parts.cameraRoll = tab->cameraRoll.get();
    parts.assetsServer = [assetsServer] { return assetsServer; };
    // The first window's feed answers the picker, the camera and uploads.
    if (tab->looks.empty()) {
      ImagineTab* t = tab.get();
      auto feedOf = [t]() -> imagegen::LumoraFeedScreen* {
        return t->looks.empty() ? nullptr : t->looks.front().page->feed.get();
      };
      parts.picking.hasPresenter = [] { return true; };
      parts.picking.cameraAvailable = [t] { return t->options.camera.has_value(); };
      parts.picking.cameraAuthorization = [] { return imagegen::CameraAuthorization::authorized; };
      parts.picking.requestCameraAccess = [](std::function<void(bool)> answer) { answer(true); };
      parts.picking.presentAlert = [](imagegen::LumoraImagePicking::Alert alert) {
        TerminalText(stdout).print("alert: " + alert.title + "\n");
      };
      parts.picking.presentCamera = [t, feedOf, loop = &loop] {
        loop->async([t, feedOf] {
          auto* feed = feedOf();
          if (!feed || !t->options.camera) return;
          feed->picking().didFinishPickingMedia(readPicture(*t->options.camera));
        });
      };
      parts.picking.presentPickerContainer =
          [t, loop = &loop](std::function<void(std::vector<std::pair<std::string, ui::Image>>)> picked,
                            std::function<void()>) {
            loop->async([t, picked] {
              std::vector<std::pair<std::string, ui::Image>> items;
              for (const auto& path : t->options.pick) {
                if (auto picture = readPicture(path)) items.emplace_back(path, std::move(*picture));
              }
              TerminalText(stdout).print("picked: " + std::to_string(items.size()) + "\n");
              picked(std::move(items));
            });
          };
      parts.upload.uploadFile = [backend](std::string jpeg)
          -> runtime::Task<backend::CallOutcome<zorb_api::FileMetadata>> {
        return uploadThrough(backend, std::move(jpeg));
      };
      parts.upload.assetsServer = [assetsServer] { return assetsServer; };
      parts.upload.saveImage = [manager = &manager](const imagegen::LumoraImage& item) {
        manager->posts().saveImage(item, false);
      };
      parts.upload.makeVideo = [t](const imagegen::LumoraImage& item, const std::string& source) {
        ++t->videos;
        TerminalText(stdout).print("video: " + item.imageURL.value_or("(no address)") + " (" + source + ")\n");
      };
      parts.upload.isPresenting = [] { return false; };
      parts.upload.topmostLightbox = [t]() -> imagegen::UploadLightbox* {
        return t->lightboxes.empty() ? nullptr : t->lightboxes.back().get();
      };
      parts.upload.openLightbox = [t](const imagegen::LumoraImage& item, const std::string&) {
        auto lightbox = std::make_shared<PrintedLightbox>(item, &t->videos, &t->uploadErrors);
        t->lightboxes.push_back(lightbox);
        return std::shared_ptr<imagegen::UploadLightbox>(lightbox);
      };
      parts.upload.print = [](std::string_view line) { TerminalText(stdout).print(std::string(line) + "\n"); };
    }
    l.page = root::attachImageTabPage(*l.chat, std::move(parts));
    // The toolbar's image controls over the feed, under the popover.
    auto bar = tab->bar;
    auto toolbar = tab->toolbar;
    auto* lightbox = &manager.currentLightboxDisplayedImage;
    l.toolbar = std::make_shared<ui::HostingController>(
        VStack({Spacer(), input::ToolbarImageControls({.toolbar = toolbar,
                                                       .makeInputView =
                                                           [bar, toolbar] {
                                                             return imagegen::ImageModeInputView(bar, {.toolbar = toolbar});
                                                           },
                                                       .currentLightboxDisplayedImage = lightbox,
                                                       .safeAreaInsets = [look] {
                                                         return std::optional(look.size.width >= 600
                                                                                  ? ui::EdgeInsets{24, 0, 20, 0}
                                                                                  : ui::EdgeInsets{47, 0, 34, 0});
                                                       }})}));
    l.chat->addChild(l.toolbar);
    auto toolbarView = l.toolbar->viewShared();
    toolbarView->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
    toolbarView->setFrame(l.chat->view()->bounds());
    l.chat->view()->insertSubviewBelow(toolbarView, l.page->popover->view());
    l.app->advance(1);
    tab->looks.push_back(std::move(l));
  }
  return tab;
}

namespace {

template <class Done>
runtime::Task<bool> waitForImagineTab(Done done, runtime::Clock::Duration limit) {
  for (runtime::Clock::Duration waited{}; !done(); waited += 50ms) {
    if (waited > limit) co_return false;
    if (!co_await runtime::sleep(50ms)) co_return false;
  }
  co_return true;
}

// Writes the app's window in every look of `state` into `folder` (phones
// at two pixels a point, tablets at one), each look settled before its
// picture; the window goes back to the look it had.
runtime::Task<int> drawTab(ImagineTab* tab, std::string folder, std::string state) {
  const TerminalText out(stdout);
  if (auto made = foundation::createFolder(folder); !made) co_return failImagineTab(made.error().message());
  AppRun& run = *tab->run;
  root::ZorbApp& app = *run.app;
  for (const ScreenLook look : {ScreenLook{false, kPhoneSize}, ScreenLook{true, kPhoneSize},
                                ScreenLook{false, kTabletSize}, ScreenLook{true, kTabletSize}}) {
    const bool tablet = look.size.width >= 600;
    root::ZorbAppOptions sized;
    applyLook(look, sized);
    app.setLook(sized.screen, sized.safeArea, sized.traits);
    co_await run.waitUntil([] { return false; }, kSettle);
    run.settle(1);
    const fs::path file =
        fs::path(folder) / (state + "-" + (tablet ? "tablet" : "phone") + (look.dark ? "-dark" : "-light") + ".png");
    ui::RenderOptions options;
    options.scale = tablet ? 1 : 2;
    options.fonts = run.fonts;
    if (auto wrote = ui::writeLayeredPng(app.windows().visibleWindows(), file, options); !wrote) {
      co_return failImagineTab("cannot write " + file.string() + ": " + wrote.error().message());
    }
    out.print("wrote: " + file.string() + "\n");
  }
  root::ZorbAppOptions sized;
  applyLook({true, kPhoneSize}, sized);
  app.setLook(sized.screen, sized.safeArea, sized.traits);
  co_await run.waitUntil([] { return false; }, kSettle);
  run.settle(1);
  co_return 0;
}

// The first picture tile a person sees whole, or null.
ui::View* tappableTile(AppRun& run) {
  const ui::Rect screen = run.app->window().bounds();
  for (ui::View* tile : run.hands->findAll(ui::byType("LumoraImageView"))) {
    const ui::Rect frame = run.hands->frameInWindow(*tile);
    if (run.hands->isVisible(*tile) && frame.width() > 0 && screen.contains(frame)) return tile;
  }
  return nullptr;
}

}  // namespace

runtime::Task<int> drawImagineTabStart(std::shared_ptr<ImagineTab> tab) {
  if (!tab) co_return 0;
  if (tab->error) co_return failImagineTab(*tab->error);
  if (!tab->options.pngFeed) co_return 0;
  // The feed's initial page is in once its tiles show.
  AppRun& run = *tab->run;
  if (!co_await run.waitUntil([&run] { return tappableTile(run) != nullptr; }, kInitialFeedWait)) {
    co_return failImagineTab("the initial feed did not load");
  }
  co_return co_await drawTab(tab.get(), *tab->options.pngFeed, "feed-initial");
}

runtime::Task<int> finishImagineTab(std::shared_ptr<ImagineTab> tab) {
  if (!tab) co_return 0;
  if (tab->error) co_return failImagineTab(*tab->error);
  AppRun& run = *tab->run;
  if (const auto& folder = tab->options.pngFeed) {
    if (int status = co_await drawTab(tab.get(), *folder, "feed-prompt"); status != 0) co_return status;
    // The input bar's camera button opens the camera popover over the
    // feed.
    if (!co_await tapWhenShown(run, ui::byId("imageInput.camera"), 5s)) co_return failImagineTab("the input bar has no camera button");
    if (int status = co_await drawTab(tab.get(), *folder, "feed-camera-popover"); status != 0) co_return status;
    // The prompt's first picture opened in the viewer, as a tap on its
    // tile opens it, then the way back to the feed.
    ui::View* tile = nullptr;
    if (!co_await run.waitUntil([&] { return (tile = tappableTile(run)) != nullptr; }, 5s)) {
      co_return failImagineTab("the feed shows no picture to open");
    }
    // A tap beside the popover closes it; the next opens the tile.
    auto& shown = tab->run->app->imageEngine().manager().currentLightboxDisplayedImage;
    for (int tap = 0; tap < 3 && !shown.value(); ++tap) {
      run.hands->tap(*tile);
      co_await run.waitUntil([&] { return shown.value().has_value(); }, 1s);
    }
    if (!co_await run.waitUntil([&] { return shown.value().has_value(); }, 5s)) {
      co_return failImagineTab("a tap on the feed's picture opened no viewer");
    }
    // The viewer loads its picture.
    co_await run.waitUntil([] { return false; }, 1s);
    if (int drawn = co_await drawTab(tab.get(), *folder, "feed-lightbox"); drawn != 0) co_return drawn;
    tab->run->app->imageEngine().manager().dismissToFeed.send({});
    co_await run.waitUntil([] { return false; }, kSettle);
  }
  if (const auto& folder = tab->options.pngInput) {
    if (int status = co_await drawTab(tab.get(), *folder, "input-connected"); status != 0) co_return status;
    if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 5s)) co_return failImagineTab("the input bar has no field");
    if (int status = co_await drawTab(tab.get(), *folder, "input-focused"); status != 0) co_return status;
    run.hands->type(kTypedPrompt);
    if (int status = co_await drawTab(tab.get(), *folder, "input-typed"); status != 0) co_return status;
  }
  int expected = 0;
  if (!tab->options.pick.empty()) {
    tab->manager->showUploadImageGallery.send({});
    expected += static_cast<int>(tab->options.pick.size());
  }
  if (tab->options.camera) {
    tab->manager->showCamera.send({});
    ++expected;
  }
  if (expected == 0) co_return 0;
  ImagineTab* t = tab.get();
  const bool started = co_await waitForImagineTab([t, expected] { return t->videos + t->uploadErrors >= expected; }, kUploadWait);
  if (!started || t->uploadErrors > 0) co_return failImagineTab("not every upload started its video");
  co_return 0;
}

}  // namespace zorb::tools
