#include "tools/zorb/imagine_library.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "app/imagegen/library/library_engine_link.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/library/media_tile_engine_link.h"
#include "app/imagegen/library/lumora_library_view.h"
#include "app/imagegen/share/instagram_hand_off.h"
#include "app/imagegen/share/media_share_actions.h"
#include "platform/photos/photo_media_saver.h"
#include "platform/runtime/completion.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/scene.h"
#include "tools/zorb/terminal_text.h"
#include "zorb_api/media.pb.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using imagegen::ImageGenerationManager;
using imagegen::LumoraImage;
namespace fs = std::filesystem;

const std::set<std::string>& destinations() {
  static const std::set<std::string> names = {"vane", "instagram", "tiktok", "copy", "more"};
  return names;
}

// The application identifier the Instagram hand-off is made with here.
constexpr const char* kInstagramApplicationID = "1234567890123456";
// How long a share may take, and the quiet after it that lets late steps land.
constexpr auto kShareWait = 30s;
constexpr auto kShareSettle = 300ms;

// An owner that answers tiles from the engine's picture cache at once.
class CachedTileOwner : public imagegen::LumoraImageViewDelegate {
 public:
  CachedTileOwner(ImageGenerationManager& manager) : manager_(manager) {}
  void imageViewDidTap(imagegen::LumoraImageView&, const LumoraImage&) override {}
  void imageViewDidDoubleTap(const LumoraImage&) override {}
  void loadImage(const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) override {
    done(item.imageURL ? manager_.urlToImage().find(*item.imageURL) : std::nullopt);
  }
  void loadVideo(const LumoraImage&, std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  bool isImageLiked(const LumoraImage& item) override {
    const auto& saved = manager_.posts().savedPosts();
    return std::any_of(saved.begin(), saved.end(),
                       [&](const imagegen::LumoraPost& p) { return p.image.imageURL == item.imageURL; });
  }
  void saveImage(const LumoraImage&, const ui::Image&) override {}
  void likeImage(const LumoraImage&) override {}
  void unlikeImage(const LumoraImage&) override {}
  void makeVideo(const LumoraImage&) override {}
  void makeVideoWithMode(const LumoraImage&, const std::string&) override {}

 private:
  ImageGenerationManager& manager_;
};

Result<void> writeView(ui::TestApp& app, const ui::FreeTypeTextMeasurer& fonts, const fs::path& file) {
  app.advance(1);
  ui::RenderOptions options;
  options.scale = 2;
  options.fonts = &fonts;
  if (auto written = ui::ViewRenderer::writePng(app.window(), file, options); !written) return written.error();
  TerminalText(stdout).print("wrote: " + file.string() + "\n");
  return {};
}

Result<void> drawLibrary(runtime::MainLoop& loop, ImageGenerationManager& manager,
                         const std::vector<LumoraImage>& finished, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Error("imagine", "cannot make " + dir.string() + ": " + ec.message());
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) return fonts.error();
  const struct {
    const char* suffix;
    ScreenLook look;
  } looks[] = {{"phone-light", {false, kPhoneSize}},
               {"phone-dark", {true, kPhoneSize}},
               {"tablet-light", {false, kTabletSize}},
               {"tablet-dark", {true, kTabletSize}}};
  for (const auto& [suffix, look] : looks) {
    // The library screen is always dark: one picture per size.
    if (!look.dark) {
      ui::TestApp app(testAppOptions(look, **fonts));
      imagegen::LibraryEngineLink link(loop, manager.posts());
      imagegen::LumoraLibraryView::Services services =
          link.services(app.clock(), manager, std::make_shared<imagegen::EngineMediaTileEngine>(loop, manager));
      auto library = std::make_shared<imagegen::LumoraLibraryView>(std::move(services));
      library->setFrame(app.window().bounds());
      app.window().addSubview(library);
      link.attach(library);
      library->savedPostsChanged();
      const std::string size = look.size.width >= 600 ? "tablet" : "phone";
      if (auto w = writeView(app, **fonts, dir / ("library-" + size + ".png")); !w) return w;
    }

    // The pictures as media tiles, two columns without gaps.
    ui::TestApp app(testAppOptions(look, **fonts));
    auto owner = std::make_shared<CachedTileOwner>(manager);
    auto tileServices = std::make_shared<imagegen::MediaTileServices>();
    tileServices->timeline = &app.clock();
    auto appState = std::make_shared<imagegen::MediaTileAppState>();
    auto sheet = std::make_shared<ui::View>();
    sheet->backgroundColor = ui::Color::system(ui::SystemColor::systemBackground);
    sheet->setFrame(app.window().bounds());
    app.window().addSubview(sheet);
    const ui::EdgeInsets safe = app.window().safeAreaInsets();
    const double width = app.window().bounds().width() / 2;
    std::vector<std::shared_ptr<imagegen::LumoraImageView>> tiles;
    for (std::size_t i = 0; i < finished.size(); ++i) {
      auto tile = std::make_shared<imagegen::LumoraImageView>(tileServices, appState);
      tile->delegate = owner;
      const ui::Size size = tile->sizeThatFits({width, 0});
      tile->setFrame({width * static_cast<double>(i % 2), safe.top + size.height * static_cast<double>(i / 2),
                      size.width, size.height});
      sheet->addSubview(tile);
      tile->configure(finished[i], false);
      tiles.push_back(tile);
    }
    if (auto w = writeView(app, **fonts, dir / (std::string("tiles-") + suffix + ".png")); !w) return w;
  }
  return {};
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

template <class Done>
runtime::Task<bool> waitForLibrary(Done done, runtime::Clock::Duration limit) {
  for (runtime::Clock::Duration waited{}; !done(); waited += 20ms) {
    if (waited > limit) co_return false;
    if (!co_await runtime::sleep(20ms)) co_return false;
  }
  co_return true;
}

runtime::Task<int> share(runtime::MainLoop* loop, ImageGenerationManager* manager,
                         std::shared_ptr<backend::ZorbBackendProtocol> api, LumoraImage item,
                         std::string destination, fs::path work) {
  const TerminalText out(stdout);
  auto fail = [](const std::string& what) {
    TerminalText(stderr).print("zorb: imagine: " + what + "\n");
    return 1;
  };
  const std::optional<ui::Image> picture = item.imageURL ? manager->urlToImage().find(*item.imageURL) : std::nullopt;
  if (!picture || !picture->pixels()) co_return fail("the picture to share is not at hand");
  std::error_code ec;
  fs::create_directories(work, ec);
  const fs::path file = work / "share.png";
  if (auto wrote = ui::writePngFile(*picture->pixels(), file); !wrote) co_return fail(wrote.error().message());

  // The saved post, when --save made one, is the post the share links to.
  std::optional<std::string> postID;
  for (const imagegen::LumoraPost& saved : manager->posts().savedPosts()) {
    if (saved.image.imageURL == item.imageURL && saved.post) postID = (*saved.post)->id();
  }

  ui::ManualTimeline clock;
  ui::SystemRecorder system;
  photos::PhotoLibrary library(work / "PhotoLibrary");
  library.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  photos::PhotoMediaSaver saver(library);
  std::map<std::string, std::string> identifiers;
  shortvideo::ShortVideoShareSdk sdk;
  auto printLine = [out](const std::string& line) { out.print(line + "\n"); };
  imagegen::InstagramHandOff instagram(system, kInstagramApplicationID, printLine);
  int dismissed = 0;
  auto actions = std::make_shared<imagegen::MediaShareActions>(
      *loop,
      imagegen::MediaShareActions::Services{
          .system = &system,
          .timeline = &clock,
          .checkGate = [](std::string_view) { return false; },
          .lumoraParameters = [] { return featureflags::ParameterStore(); },
          .backend = [api] { return api; },
          .photos = &saver,
          .identifiers = &identifiers,
          .addEndCard = {},
          .shortVideo = &sdk,
          .instagram = &instagram,
          .logEvent =
              [out](const std::string& name, const imagegen::ShareEventProperties& properties) {
                std::string line = "event: " + name;
                for (const auto& [key, value] : properties) line += " " + key + "=" + value.value_or("null");
                out.print(line + "\n");
              },
          .console = printLine,
          .log = [](const std::string&) {},
          .dismiss = [&dismissed] { ++dismissed; }},
      imagegen::ShareableMedia::image(file.string(), *picture, postID, item.imageURL), item.prompt.prompt, item);

  out.print("share: " + destination + "\n");
  if (destination == "copy") {
    auto copied = co_await actions->copyPostLink();
    if (!copied) out.print("copy failed: " + copied.error().message() + "\n");
  } else {
    if (destination == "vane") actions->shareOnVane(postID);
    if (destination == "instagram") actions->shareToInstagram();
    if (destination == "tiktok") actions->shareToTikTok();
    if (destination == "more") actions->shareMore();
    const bool ended = co_await waitForLibrary(
        [&] { return dismissed > 0 || !system.shares.empty() || !sdk.sent().empty() || !system.openedURLs.empty(); },
        kShareWait);
    if (!ended) co_return fail("the share to " + destination + " did not finish");
    // The short-video app answers the request as a finished share.
    if (!sdk.sent().empty()) sdk.respond(0, {});
    auto settled = co_await runtime::sleep(kShareSettle);
    (void)settled;
  }
  clock.advance(2);

  for (const std::string& url : system.openedURLs) out.print("opened: " + url + "\n");
  if (auto text = system.pasteboard.string()) {
    out.print("pasteboard: " + *text + "\n");
  } else {
    for (const auto& pasteboardItem : system.pasteboard.items()) {
      std::vector<std::string> types;
      for (const auto& [type, bytes] : pasteboardItem) types.push_back(type + " (" + std::to_string(bytes.size()) + " bytes)");
      out.print("pasteboard: " + joined(types, ", ") + "\n");
    }
  }
  for (const ui::ShareRecord& record : system.shares) out.print("share items: " + joined(record.items, ", ") + "\n");
  for (const auto& sent : sdk.sent()) {
    out.print("short-video request: " + joined(sent.request.localIdentifiers, ",") + " " +
              (sent.request.mediaType == shortvideo::ShortVideoMediaType::image ? "image" : "video") + " " +
              sent.request.redirectURI + "\n");
  }
  if (dismissed) out.print("sheet: dismissed\n");
  co_return 0;
}

}  // namespace

Result<bool> takeImagineLibraryArgument(std::span<const char* const> arguments, std::size_t& i,
                                        ImagineLibraryOptions& options) {
  const std::string_view argument = arguments[i];
  if (argument != "--png-library" && argument != "--share") return false;
  if (i + 1 >= arguments.size() || std::string_view(arguments[i + 1]).empty()) {
    return Error("usage", std::string(argument) + (argument == "--share" ? " needs a destination" : " needs a folder"));
  }
  std::string value = arguments[++i];
  if (argument == "--png-library") {
    options.pngDirectory = std::move(value);
    return true;
  }
  if (!destinations().contains(value)) return Error("usage", "--share takes vane, instagram, tiktok, copy or more");
  options.shareDestination = std::move(value);
  return true;
}

runtime::Task<int> runImagineLibrary(runtime::MainLoop* loop, ImageGenerationManager* manager,
                                     std::shared_ptr<backend::ZorbBackendProtocol> backend,
                                     std::vector<LumoraImage> finished, ImagineLibraryOptions options,
                                     std::string workDirectory) {
  if (finished.empty()) co_return 0;
  if (options.pngDirectory) {
    if (auto drawn = drawLibrary(*loop, *manager, finished, *options.pngDirectory); !drawn) {
      TerminalText(stderr).print("zorb: imagine: " + drawn.error().describe() + "\n");
      co_return 1;
    }
  }
  if (options.shareDestination) {
    co_return co_await share(loop, manager, std::move(backend), finished.front(), *options.shareDestination,
                             fs::path(workDirectory) / "share");
  }
  co_return 0;
}

std::string savedPostID(const imagegen::LumoraPost& saved) { return (*saved.post)->id(); }

}  // namespace zorb::tools
