/*
 * Burns the caption due at a video time into a frame. render asks the caption map for the text,
 * takes the lock, and has overlayLocked supply the finished picture, which is rebuilt only when
 * the text or frame size differs from the last one; cairo then blends it in. A rebuild takes the
 * text block's place from layoutLocked, draws the glyphs as a coverage mask, blurs that mask into
 * two shadows and stacks the layers. The layout cache and the single kept overlay are shared state
 * guarded by mutex_.
 */
#include "app/companions/screens/caption_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/box_blur.h"

namespace zorb::companions {

namespace {

constexpr double kFontSize = 40;
constexpr double kKerning = 0.32;
constexpr double kLineHeightMultiple = 1.2;
// Wrap width, height limit and centre are fractions of the frame, while the font size and blurs
// are fixed pixel values that do not scale with it.
constexpr double kWrapWidth = 0.68;
constexpr double kMaxHeight = 0.5;
constexpr double kCentreY = 0.75;
// Shadow blurs are radii; a gaussian of half the radius as deviation
// matches how the platform spreads them.
constexpr double kWideShadowBlur = 200;
constexpr double kWideShadowAlpha = 1.0;
constexpr double kTightShadowBlur = 8;
constexpr double kTightShadowAlpha = 0.2;

ui::TextAttributes captionAttributes() {
  ui::TextAttributes a;
  a.font = ui::Font::boldSystemFont(kFontSize);
  a.foregroundColor = ui::Color::white();
  a.kern = kKerning;
  ui::ParagraphStyle paragraph;
  paragraph.alignment = ui::TextAlignment::center;
  paragraph.lineHeightMultiple = kLineHeightMultiple;
  a.paragraphStyle = paragraph;
  return a;
}

}  // namespace

// The caption drawn with its shadows, premultiplied BGRA, over the part of
// the frame it touches.
struct CaptionRenderer::Overlay {
  // The text and the frame size are the key by which overlayLocked recognises a picture it can
  // reuse.
  std::string text;
  int frameWidth = 0;
  int frameHeight = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

CaptionRenderer::CaptionRenderer(CaptionMap captions, std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts)
    : attributes_(captionAttributes()), captions_(std::move(captions)), fonts_(std::move(fonts)) {}

// Defined here because destroying the unique_ptr needs the complete Overlay, which the header only
// declares.
CaptionRenderer::~CaptionRenderer() = default;

std::size_t CaptionRenderer::cacheSize() const {
  std::lock_guard lock(mutex_);
  return captionCache_.size();
}

// Returns a copy, so the caller can use the result after the lock is released.
CaptionRenderer::CacheItem CaptionRenderer::layout(const std::string& text, int width, int height) {
  std::lock_guard lock(mutex_);
  return layoutLocked(text, width, height);
}

// Expects mutex_ to be held, as does overlayLocked; neither may call layout, which would lock the
// same mutex again. The returned reference survives later insertions, since std::map does not move
// its elements.
const CaptionRenderer::CacheItem& CaptionRenderer::layoutLocked(const std::string& text, int width, int height) {
  if (auto found = captionCache_.find(text); found != captionCache_.end()) return found->second;
  ui::AttributedString string(text, attributes_);
  const ui::TextLayout layout =
      fonts_->layout(string, ui::TextContainer{.size = {kWrapWidth * width, kMaxHeight * height}});
  const double w = layout.size.width;
  const double h = layout.size.height;
  // In a 1080 by 1920 frame the centre is at (540, 1440), so a block of 600 by 96 gets its origin
  // at (240, 1392).
  const ui::Rect rect((width - w) * 0.5, kCentreY * height - h * 0.5, w, h);
  return captionCache_.emplace(text, CacheItem{std::move(string), rect}).first->second;
}

const CaptionRenderer::Overlay& CaptionRenderer::overlayLocked(const std::string& text, int width, int height) {
  if (overlay_ && overlay_->text == text && overlay_->frameWidth == width && overlay_->frameHeight == height) {
    return *overlay_;
  }
  const CacheItem& item = layoutLocked(text, width, height);
  auto overlay = std::make_unique<Overlay>();
  overlay->text = text;
  overlay->frameWidth = width;
  overlay->frameHeight = height;
  // The wide shadow reaches about three deviations past the text.
  const int margin = static_cast<int>(std::ceil(1.5 * kWideShadowBlur));
  // The margin is clipped to the frame so that no off-screen pixels are blurred. For a block at
  // (240, 1392) sized 600 by 96 and a margin of 300, the overlay covers x 0 to 1080 and y 1092 to
  // 1788.
  const int left = std::max(0, static_cast<int>(std::floor(item.rect.origin.x)) - margin);
  const int top = std::max(0, static_cast<int>(std::floor(item.rect.origin.y)) - margin);
  const int right =
      std::min(width, static_cast<int>(std::ceil(item.rect.origin.x + item.rect.size.width)) + margin);
  const int bottom =
      std::min(height, static_cast<int>(std::ceil(item.rect.origin.y + item.rect.size.height)) + margin);
  overlay->x = left;
  overlay->y = top;
  overlay->width = std::max(0, right - left);
  overlay->height = std::max(0, bottom - top);
  // Kept even without pixels, so the next frame with this key returns early; render recognises it
  // by its empty bgra.
  if (overlay->width == 0 || overlay->height == 0) {
    overlay_ = std::move(overlay);
    return *overlay_;
  }

  // The text's coverage: the lines laid out at the wrapping width, each
  // centred in it, so the block's centre sits at half the frame's width.
  ui::CairoContext mask(overlay->width, overlay->height, 1, fonts_.get());
  // Laid out again because the cache holds only the string and its rectangle, not the lines.
  const ui::TextLayout layout =
      fonts_->layout(item.string, ui::TextContainer{.size = {kWrapWidth * width, kMaxHeight * height}});
  // x starts at the wrapping area's left edge, not the block's: the lines already carry their
  // centring offset, and using rect's x would add it twice. At width 1080 the edge is 172.8, less
  // left.
  const ui::Point origin{(1 - kWrapWidth) * 0.5 * width - left, item.rect.origin.y - top};
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) mask.drawGlyphRun(run, origin, ui::Color::white());
  }
  const ui::PixelBuffer coverage = mask.pixels();

  auto shadowOf = [&](double blur) {
    ui::PixelBuffer shadow(coverage.width, coverage.height);
    // Copies just the alpha byte of each pixel, the only one the blending loop reads from a
    // shadow.
    for (std::size_t i = 3; i < coverage.rgba.size(); i += 4) shadow.rgba[i] = coverage.rgba[i];
    ui::gaussianBlur(shadow, blur * 0.5);
    return shadow;
  };
  const ui::PixelBuffer wide = shadowOf(kWideShadowBlur);
  const ui::PixelBuffer tight = shadowOf(kTightShadowBlur);

  // Two passes, each its shadow and then the text over it, as premultiplied
  // grey: black shadows add coverage, the white text adds light.
  overlay->bgra.resize(static_cast<std::size_t>(overlay->width) * overlay->height * 4);
  for (std::size_t p = 0, n = static_cast<std::size_t>(overlay->width) * overlay->height; p < n; ++p) {
    const double text = coverage.rgba[p * 4 + 3] / 255.0;
    double colour = 0;
    double alpha = 0;
    // Source-over for premultiplied values: what lies beneath is dimmed by the new layer's alpha,
    // so the order of the four calls below matters.
    auto over = [&](double c, double a) {
      colour = c + colour * (1 - a);
      alpha = a + alpha * (1 - a);
    };
    // Example with text 0.5, wide 0.4 and tight 0.5: colour and alpha go from 0 and 0.4 to 0.5 and
    // 0.7, then 0.45 and 0.73, and end at 0.725 and 0.865, stored as 185 and 221.
    over(0, kWideShadowAlpha * wide.rgba[p * 4 + 3] / 255.0);
    over(text, text);
    over(0, kTightShadowAlpha * tight.rgba[p * 4 + 3] / 255.0);
    over(text, text);
    const auto c = static_cast<std::uint8_t>(std::lround(std::clamp(colour, 0.0, 1.0) * 255));
    const auto a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    std::uint8_t* px = &overlay->bgra[p * 4];
    px[0] = c;
    px[1] = c;
    px[2] = c;
    px[3] = a;
  }
  overlay_ = std::move(overlay);
  return *overlay_;
}

void CaptionRenderer::render(std::uint8_t* bgra, int width, int height, int bytesPerRow, double seconds) {
  const auto text = captions_.captionAtVideoTime(seconds);
  // A row shorter than width * 4 bytes would make rows overlap, and cairo needs a stride that is a
  // multiple of 4 for this format.
  if (!text || bgra == nullptr || width <= 0 || height <= 0 || bytesPerRow < width * 4 || bytesPerRow % 4 != 0) {
    return;
  }
  // Held until the blend is done, because overlay refers to overlay_, which another call could
  // replace.
  std::lock_guard lock(mutex_);
  const Overlay& overlay = overlayLocked(*text, width, height);
  if (overlay.bgra.empty()) return;
  cairo_surface_t* frame = cairo_image_surface_create_for_data(bgra, CAIRO_FORMAT_ARGB32, width, height, bytesPerRow);
  cairo_surface_t* caption = cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(overlay.bgra.data()), CAIRO_FORMAT_ARGB32, overlay.width, overlay.height,
      overlay.width * 4);
  // On failure cairo returns an error surface rather than null, so both surfaces are destroyed
  // below in either case.
  if (cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS && cairo_surface_status(caption) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_surface(cr, caption, overlay.x, overlay.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Completes any pending drawing into bgra before the caller reads the frame.
    cairo_surface_flush(frame);
  }
  cairo_surface_destroy(caption);
  cairo_surface_destroy(frame);
}

}  // namespace zorb::companions
