#include "tools/zorb/imagine_viewer.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/lightbox_engine_link.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/scene.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace fs = std::filesystem;
using imagegen::LumoraImage;
using imagegen::LumoraLightboxViewController;
using namespace std::chrono_literals;

Result<bool> takeImagineViewerArgument(std::span<const char* const> arguments, std::size_t& i,
                                       ImagineViewerOptions& options) {
  const std::string_view argument = arguments[i];
  if (argument != "--open" && argument != "--png-viewer") return false;
  if (i + 1 >= arguments.size()) return Error("usage", std::string(argument) + " needs a value");
  const std::string_view value = arguments[++i];
  if (argument == "--png-viewer") {
    if (value.empty()) return Error("usage", "--png-viewer needs a folder");
    options.pngDirectory = std::string(value);
    return true;
  }
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 1) {
    return Error("usage", "--open needs a picture number from 1");
  }
  options.open = n;
  return true;
}

Result<void> checkImagineViewerOptions(const ImagineViewerOptions& options) {
  if (options.open.has_value() != options.pngDirectory.has_value()) {
    return Error("usage", "--open and --png-viewer go together");
  }
  return {};
}

namespace {

runtime::Task<bool> waitForViewer(std::function<bool()> done, runtime::Clock::Duration limit) {
  for (runtime::Clock::Duration waited{}; !done(); waited += 20ms) {
    if (waited > limit) co_return false;
    auto slept = co_await runtime::sleep(20ms);
    if (!slept) co_return false;
  }
  co_return true;
}

std::string frameText(const ui::Rect& r) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  return n(r.minX()) + "," + n(r.minY()) + " " + n(r.width()) + "x" + n(r.height());
}

}  // namespace

runtime::Task<int> runImagineViewer(runtime::MainLoop* loop, imagegen::ImageGenerationManager* manager,
                                    std::vector<LumoraImage> finished, std::vector<chat::VideoStreamed> videos,
                                    ImagineViewerOptions options) {
  TerminalText out(stdout);
  auto fail = [](const std::string& message) {
    TerminalText(stderr).print("zorb: " + message + "\n");
    return 1;
  };
  const std::size_t index = static_cast<std::size_t>(options.open.value_or(1)) - 1;
  if (index >= finished.size()) {
    co_return fail("there is no picture " + std::to_string(index + 1) + " (" + std::to_string(finished.size()) +
                   " came)");
  }
  LumoraImage item = finished[index];
  std::optional<chat::VideoStreamed> video;
  for (const auto& v : videos) {
    if (item.imageURL && v.imageReference == *item.imageURL) video = v;
  }
  const fs::path dir = *options.pngDirectory;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) co_return fail("cannot make " + dir.string() + ": " + ec.message());
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) co_return fail(fonts.error().describe());

  const struct {
    const char* suffix;
    ScreenLook look;
    bool narrow;
  } looks[] = {{"phone-light", {false, kPhoneSize}, false},   {"phone-dark", {true, kPhoneSize}, false},
               {"tablet-light", {false, kTabletSize}, false}, {"tablet-dark", {true, kTabletSize}, false},
               {"tablet-narrow", {true, kTabletSize}, true}};
  for (const auto& [suffix, look, narrow] : looks) {
    ui::TestApp app(testAppOptions(look, **fonts));
    imagegen::LightboxEngineLink link(*loop, *manager, nullptr, [] { return std::string(); });
    imagegen::LightboxServices services = link.services(app.clock());
    const bool narrowOn = narrow;
    services.checkGate = [narrowOn](std::string_view gate) {
      return gate == LumoraLightboxViewController::kNarrowContentGate ? narrowOn
                                                                      : gate == "ios_show_delvar_button";
    };
    auto lightbox = LumoraLightboxViewController::make(services, item, false, false);
    link.attach(lightbox);
    app.setRoot(lightbox);
    app.advance(1);
    auto pictureShown = waitForViewer([&] { return lightbox->originalUIImage().has_value(); }, 10s);
    const bool shown = co_await std::move(pictureShown);
    if (!shown) co_return fail("the viewer's picture did not load");
    app.advance(1);

    auto write = [&](const std::string& state, bool settle = true) -> bool {
      if (settle) app.advance(1);
      ui::RenderOptions render;
      render.scale = 2;
      render.fonts = fonts->get();
      const fs::path file = dir / ("viewer-" + state + "-" + suffix + ".png");
      if (auto written = ui::ViewRenderer::writePng(app.window(), file, render); !written) return false;
      out.print("wrote: " + file.string() + "\n");
      return true;
    };
    if (!write("picture")) co_return fail("cannot write the viewer's picture");
    out.print(std::string("viewer: ") + suffix + " media " + frameText(lightbox->mediaContainer()->frame()) + ", bar " +
              frameText(lightbox->actionsView()->frame()) +
              (lightbox->promptView() ? ", prompt " + frameText(lightbox->promptView()->frame()) : std::string()) +
              "\n");
    if (narrow) continue;

    // A layout pass fits the picture again, so the zoom is drawn as it stands.
    const ui::Rect media = lightbox->mediaContainer()->bounds();
    auto& zooming = lightbox->imageScrollViewController()->scrollView();
    // The development pictures are small: their fit is already above the
    // viewer's largest zoom, so the drawing allows twice the fit.
    zooming.maximumZoomScale = std::max(zooming.maximumZoomScale, zooming.minimumZoomScale * 2);
    lightbox->imageScrollViewController()->zoomToPoint({media.midX(), media.midY()}, zooming.minimumZoomScale * 2, false);
    out.print("viewer: zoom " + std::to_string(zooming.zoomScale()) + " (fit " + std::to_string(zooming.minimumZoomScale) +
              ")\n");
    if (!write("zoomed", false)) co_return fail("cannot write the zoomed viewer");
    lightbox->imageScrollViewController()->scrollView().setZoomScale(
        lightbox->imageScrollViewController()->scrollView().minimumZoomScale, false);

    lightbox->showOverlay("Uploading...");
    if (!write("uploading")) co_return fail("cannot write the upload overlay");
    lightbox->showUploadError("Image upload failed", [] {});
    if (!write("error")) co_return fail("cannot write the error box");
    lightbox->hideUploadError();
    app.advance(1);

    if (video) {
      lightbox->videoStreamed(video->imageReference, video->videoURL, video->audioURLs, video->mode, video->modelName);
      auto videoShown = waitForViewer([&] { return lightbox->playerLayer() != nullptr; }, 30s);
      const bool played = co_await std::move(videoShown);
      auto tracksShown = waitForViewer([&] { return !lightbox->videoViewModel()->localAudioURLs.value().empty(); }, 10s);
      const bool tracks = co_await std::move(tracksShown);
      (void)played;
      (void)tracks;
      app.advance(1);
      if (!lightbox->playerLayer()) co_return fail("the viewer's video did not load");
      if (!write("video")) co_return fail("cannot write the viewer's video");
      lightbox->actionsViewDidTapTextToSpeech();
      if (!write("speech")) co_return fail("cannot write the speech editor");
    }
    lightbox->teardownPlayer();
  }
  co_return 0;
}

}  // namespace zorb::tools
