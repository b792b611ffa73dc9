/*
 * Media is passed on in two moves: its bytes go on the pasteboard, then the share URL is opened.
 * Both share methods ask instagramShareURL() first, so no media is encoded, loaded or written when
 * the URL cannot be opened. Pictures below 720 by 1280 are redrawn larger on the way, while videos
 * go as the raw bytes of their file.
 */
#include "app/imagegen/share/instagram_hand_off.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/foundation/url.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {
namespace {

// Default stream formatting drops trailing zeros, so 720.0 reads 720 where std::to_string would
// give 720.000000.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

std::optional<ui::Size> scaledUpSize(ui::Size size, double minWidth, double minHeight) {
  if (minWidth <= 0 || minHeight <= 0 || size.width <= 0 || size.height <= 0) return std::nullopt;
  if (size.width >= minWidth && size.height >= minHeight) return std::nullopt;
  const double aspect = size.width / size.height;
  const double target = minWidth / minHeight;
  // When the minimum box is at least as wide in proportion as the picture, the width decides:
  // 600x1200 (0.5 against 0.5625 for 720x1280) becomes 720x1440. Otherwise the height decides:
  // 1000x1000 becomes 1280x1280. The side not chosen then meets its own minimum too.
  if (target >= aspect) return ui::Size{minWidth, minWidth / aspect};
  return ui::Size{aspect * minHeight, minHeight};
}

ui::Image scaledUp(const ui::Image& image, double minWidth, double minHeight,
                   const std::function<void(const std::string&)>& console) {
  const ui::Size size = image.size();
  if (minWidth <= 0 || minHeight <= 0 || size.width <= 0 || size.height <= 0) {
    if (console) {
      console("Invalid dimensions: image=(" + number(size.width) + ", " + number(size.height) +
              "), minWidth=" + number(minWidth) + ", minHeight=" + number(minHeight));
    }
    return image;
  }
  const std::optional<ui::Size> target = scaledUpSize(size, minWidth, minHeight);
  if (!target) return image;
  const double scale = std::max(image.scale(), 1.0);
  // Fractional sides round up, so the canvas is not smaller than the rectangle drawn into it.
  ui::CairoContext context(static_cast<int>(std::ceil(target->width)), static_cast<int>(std::ceil(target->height)),
                           scale);
  context.drawImage(image, {0, 0, target->width, target->height}, ui::Color::clear());
  ui::Image drawn = context.image();
  return drawn.hasPixels() ? drawn : image;
}

// An empty console falls back to standard error and an empty clock to the system clock, so the
// other methods call both without checking them.
InstagramHandOff::InstagramHandOff(ui::SystemRecorder& system, std::string applicationIdentifier, Console console,
                                   WallClock now)
    : system_(system),
      applicationIdentifier_(std::move(applicationIdentifier)),
      console_(console ? std::move(console) : Console([](const std::string& line) { std::cerr << line << "\n"; })),
      now_(now ? std::move(now) : WallClock([] { return std::chrono::system_clock::now(); })) {}

std::optional<std::string> InstagramHandOff::instagramShareURL(std::string_view base) const {
  // The query is appended with its own question mark, so base must not carry a query already.
  const std::string text = std::string(base) + "?source_application=" + applicationIdentifier_;
  if (!foundation::Url::parse(text).ok()) return std::nullopt;
  if (!system_.canOpenURL(text)) return std::nullopt;
  return text;
}

void InstagramHandOff::shareImageToInstagramStories(const ui::Image& image) {
  ZORB_ASSERT_UI_THREAD();
  const auto url = instagramShareURL(kInstagramStoriesURL);
  if (!url) {
    console_("Instagram Stories is not available.");
    return;
  }
  const ui::Image scaled = scaledUp(image, 720, 1280, console_);
  // A picture without pixels is turned into an error result, so the single check below covers both
  // that case and a failed encoding.
  auto png = scaled.pixels() ? ui::encodePng(*scaled.pixels()) : Result<std::vector<std::uint8_t>>(
                                                                     Error("image", "no pixels"));
  if (!png.ok()) {
    console_("Failed to convert image to PNG data.");
    return;
  }
  // The inner braces make one pasteboard item with two types, the picture and the app identifier,
  // not two items. It is written before the URL is opened, so the content is in place when the
  // other app comes forward.
  setInstagramPasteboardItems({{{std::string(kStickerBackgroundImageType), std::string(png->begin(), png->end())},
                                {std::string(kStickerAppIDType), applicationIdentifier_}}});
  system_.openURL(*url);
}

void InstagramHandOff::shareVideoToInstagramReels(const std::string& videoPath) {
  ZORB_ASSERT_UI_THREAD();
  const auto url = instagramShareURL(kInstagramReelsURL);
  if (!url) {
    console_("Instagram Reels is not available.");
    return;
  }
  std::error_code error;
  std::ifstream in;
  // The error_code overload reports a missing or unreadable path as false instead of throwing, and
  // the check keeps directories from being opened as streams. The stream then stays closed, and
  // the next test handles every such case.
  if (std::filesystem::is_regular_file(videoPath, error)) in.open(videoPath, std::ios::binary);
  if (!in.is_open()) {
    console_("Failed to load video data: the file \"" + videoPath + "\" couldn't be opened.");
    return;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    console_("Failed to load video data: the file \"" + videoPath + "\" couldn't be read.");
    return;
  }
  setInstagramPasteboardItems({{{std::string(kStickerBackgroundVideoType), std::move(data)},
                                {std::string(kStickerAppIDType), applicationIdentifier_}}});
  system_.openURL(*url);
}

void InstagramHandOff::setInstagramPasteboardItems(std::vector<ui::Pasteboard::Item> items) {
  ZORB_ASSERT_UI_THREAD();
  // The expiry counts from this write, so each new write replaces the previous one.
  expiration_ = now_() + std::chrono::seconds(static_cast<int>(kInstagramPasteboardLifetime));
  system_.pasteboard.setItems(std::move(items));
}

}  // namespace zorb::imagegen
