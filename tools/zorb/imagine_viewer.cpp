#include "tools/zorb/imagine_viewer.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/viewer/lightbox_engine_link.h"
#include "app/imagegen/viewer/lumora_share_sheet_view_controller.h"
#include "platform/media/media_reader.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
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
  if (argument == "--save-to-photos") {
    options.saveToPhotos = true;
    return true;
  }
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
  if (options.saveToPhotos && !options.open) return Error("usage", "--save-to-photos goes with --open");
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

// The files under the photo library folder (pictures and videos).
std::set<fs::path> savedFiles(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".mp4" || ext == ".mov")) files.insert(it->path());
  }
  return files;
}

// What the file holds: "mp4, video 128x128 h264, audio aac 44100 Hz, 2.00 s".
std::string probeText(const fs::path& file) {
  auto reader = media::MediaReader::open(file);
  if (!reader) return "unreadable: " + reader.error().describe();
  const media::MediaInfo& info = (*reader)->info();
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2f s", info.durationSeconds);
  std::string text = info.container;
  if (info.hasVideo) {
    text += ", video " + std::to_string(info.width) + "x" + std::to_string(info.height) + " " + info.videoCodec;
  }
  text += info.hasAudio ? ", audio " + info.audioCodec + " " + std::to_string(info.audioSampleRate) + " Hz"
                        : ", no audio";
  return text + ", " + duration;
}

std::string frameText(const ui::Rect& r) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  return n(r.minX()) + "," + n(r.minY()) + " " + n(r.width()) + "x" + n(r.height());
}

}  // namespace

runtime::Task<int> runImagineViewer(runtime::MainLoop* loop, imagegen::ImageGenerationManager* manager,
                                    std::vector<LumoraImage> finished, std::vector<chat::VideoStreamed> videos,
                                    ImagineViewerOptions options, std::string home) {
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
  // The edit conversation the engine holds, if an edit ran.
  std::optional<std::string> editAsset;
  if (!manager->imageAssetIDToImageEditConversation().empty()) {
    editAsset = manager->imageAssetIDToImageEditConversation().begin()->first;
  }
  const bool save = options.saveToPhotos;
  for (const auto& [suffix, look, narrow] : looks) {
    const bool last = std::string_view(suffix) == "tablet-narrow";
    ui::TestApp app(testAppOptions(look, **fonts));
    imagegen::LightboxEngineLink link(*loop, *manager, nullptr, [] { return std::string(); });
    auto tileServices = std::make_shared<imagegen::MediaTileServices>();
    tileServices->timeline = &app.clock();
    link.setTiles(tileServices, nullptr);
    imagegen::LightboxServices services = link.services(app.clock());
    const bool narrowOn = narrow;
    services.checkGate = [narrowOn](std::string_view gate) {
      return gate == LumoraLightboxViewController::kNarrowContentGate ? narrowOn
                                                                      : gate == "ios_show_delvar_button";
    };
    // The program has no main screen: edited pictures open all the same.
    services.mainViewModelExists = [] { return true; };
    runtime::ThreadPool pool(1, *loop);
    std::unique_ptr<photos::PhotoLibrary> library;
    if (save && last) {
      library = std::make_unique<photos::PhotoLibrary>(fs::path(home) / "PhotoLibrary");
      library->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
      services.photoSaving = std::make_shared<imagegen::LightboxPhotoSaving>(imagegen::LightboxPhotoSavingServices{
          .library = library.get(),
          .pool = &pool,
          .logError = [](const std::string& line) { TerminalText(stderr).print("zorb: " + line + "\n"); }});
    }
    auto lightbox = LumoraLightboxViewController::make(services, item, false, false);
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
    if (last && !save) continue;

    if (!last) {
      // A layout pass fits the picture again, so the zoom is drawn as it stands.
      const ui::Rect media = lightbox->mediaContainer()->bounds();
      auto& zooming = lightbox->imageScrollViewController()->scrollView();
      // The development pictures are small: their fit is already above the
      // viewer's largest zoom, so the drawing allows twice the fit.
      zooming.maximumZoomScale = std::max(zooming.maximumZoomScale, zooming.minimumZoomScale * 2);
      lightbox->imageScrollViewController()->zoomToPoint({media.midX(), media.midY()}, zooming.minimumZoomScale * 2,
                                                         false);
      out.print("viewer: zoom " + std::to_string(zooming.zoomScale()) + " (fit " +
                std::to_string(zooming.minimumZoomScale) + ")\n");
      if (!write("zoomed", false)) co_return fail("cannot write the zoomed viewer");
      zooming.setZoomScale(zooming.minimumZoomScale, false);

      if (!video) {
        lightbox->actionsView()->updateVideoGenerationProgress(true, 40);
        if (!write("generating")) co_return fail("cannot write the viewer making a video");
        lightbox->actionsView()->updateVideoGenerationProgress(true, 0);
      }
      lightbox->showOverlay("Uploading...");
      if (!write("uploading")) co_return fail("cannot write the upload overlay");
      lightbox->showUploadError("Image upload failed", [] {});
      if (!write("error")) co_return fail("cannot write the error box");
      lightbox->hideUploadError();
      lightbox->hideOverlay();
      app.advance(1);
    }

    if (video) {
      lightbox->videoStreamed(video->imageReference, video->videoURL, video->audioURLs, video->mode, video->modelName);
      auto videoShown = waitForViewer([&] { return lightbox->playerLayer() != nullptr; }, 30s);
      const bool played = co_await std::move(videoShown);
      auto tracksShown = waitForViewer([&] { return lightbox->videoViewModel()->selectedAudioURL.value().has_value(); }, 10s);
      const bool tracks = co_await std::move(tracksShown);
      (void)played;
      (void)tracks;
      app.advance(1);
      if (!lightbox->playerLayer()) co_return fail("the viewer's video did not load");
      if (!last) {
        if (!write("video")) co_return fail("cannot write the viewer's video");
        lightbox->actionsViewDidTapTextToSpeech();
        if (!write("speech")) co_return fail("cannot write the speech editor");
        lightbox->actionsViewDidTapTextToSpeech();
      }
    }

    if (save && last) {
      // The shown media into the photo library folder, then its probe.
      const auto before = savedFiles(library->folder());
      lightbox->actionsViewDidTapSave();
      auto savedOne = waitForViewer([&] { return savedFiles(library->folder()).size() > before.size(); }, 60s);
      if (!co_await std::move(savedOne)) co_return fail("the viewer's media was not saved");
      for (const auto& file : savedFiles(library->folder())) {
        if (before.count(file)) continue;
        out.print("saved: " + file.string() + "\n");
        out.print("probe: " + probeText(file) + "\n");
      }
      lightbox->teardownPlayer();
      continue;
    }

    // A tile's item in a nested lightbox, with its close button.
    if (finished.size() > 1) {
      auto nested = lightbox->openNestedLightbox(finished[index == 0 ? 1 : 0]);
      if (nested) {
        auto nestedShown = waitForViewer([&] { return nested->originalUIImage().has_value(); }, 10s);
        (void)co_await std::move(nestedShown);
        if (!write("nested")) co_return fail("cannot write the nested viewer");
        lightbox->dismiss(false);
        app.advance(1);
      }
    }
    lightbox->presentUnfavoriteConfirmation(lightbox->image());
    if (!write("unfavorite")) co_return fail("cannot write the unfavourite sheet");
    lightbox->dismiss(false);
    app.advance(1);
    imagegen::ShareSheetServices shareServices;
    shareServices.canOpenURL = [](std::string_view) { return false; };
    auto sheet = std::make_shared<imagegen::LumoraShareSheetViewController>(shareServices, lightbox->videoViewModel(),
                                                                            lightbox->image());
    lightbox->present(sheet, true);
    if (!write("share-sheet")) co_return fail("cannot write the share sheet");
    lightbox->dismiss(false);
    app.advance(1);
    lightbox->teardownPlayer();

    if (editAsset) {
      // The uploaded picture's edit conversation, as the engine holds it.
      LumoraImage edited = item;
      edited.assetId = *editAsset;
      edited.overrideIsUserUploaded = true;
      auto editing = LumoraLightboxViewController::make(services, edited, false, false);
      editing->displayLayout = imagegen::DisplayLayout::fullScreenWithInputBarSpace;
      app.setRoot(editing);
      auto measured = waitForViewer([&] { return editing->imageEditConversationViewModel()->canvasSize.value().has_value(); },
                                10s);
      (void)co_await std::move(measured);
      app.advance(2);
      auto* scroll = editing->scrollView().get();
      scroll->setContentOffset({0, std::max(0.0, editing->imageEditViewContainer()->frame().minY() - 200)});
      if (!write("edit-conversation")) co_return fail("cannot write the edit conversation");
      out.print(std::string("viewer: ") + suffix + " edit conversation " +
                frameText(editing->imageEditViewContainer()->frame()) + "\n");
    }
  }
  co_return 0;
}

}  // namespace zorb::tools
