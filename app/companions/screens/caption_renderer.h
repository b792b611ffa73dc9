// CaptionRendering and CaptionRenderer: draw the caption due at a video time
// into a decoded frame, in place: white bold text, centred, wrapped at 68 %
// of the frame's width, centred on the point at half the width and three
// quarters of the height, over two soft black shadows (blur 200 fully
// opaque, then blur 8 at 20 %).
//
// Sizes are pixels of the frame. Each distinct caption text is laid out once
// (`captionCache`); the drawn caption with its blurred shadows is kept for
// the frames that show it again, so a frame costs one lookup and one blend.
// Frames are 32-bit BGRA in memory, alpha premultiplied (cairo's ARGB32 on a
// little-endian machine); a frame without a caption is left untouched.
//
// Threading: one frame at a time; `render` may be called from any thread,
// calls are serialised by a lock. Ownership: shares the text measurer.
//
//   CaptionRenderer renderer(map, measurer);
//   renderer.render(frame.data(), 1080, 1920, 1080 * 4, 2.5);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/companions/screens/caption_map.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::companions {

class CaptionRendering {
 public:
  virtual ~CaptionRendering() = default;
  // Draws into `width` × `height` BGRA pixels at `seconds` from the clip's start.
  virtual void render(std::uint8_t* bgra, int width, int height, int bytesPerRow, double seconds) = 0;
};

class CaptionRenderer final : public CaptionRendering {
 public:
  struct CacheItem {
    ui::AttributedString string;
    ui::Rect rect;  // where the text block stands, in frame pixels
  };

  CaptionRenderer(CaptionMap captions, std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts);
  ~CaptionRenderer() override;

  void render(std::uint8_t* bgra, int width, int height, int bytesPerRow, double seconds) override;

  const ui::TextAttributes& attributes() const { return attributes_; }
  const CaptionMap& captions() const { return captions_; }
  // The layout of `text` in a `width` × `height` frame, from the cache.
  CacheItem layout(const std::string& text, int width, int height);
  std::size_t cacheSize() const;

 private:
  struct Overlay;
  const CacheItem& layoutLocked(const std::string& text, int width, int height);
  const Overlay& overlayLocked(const std::string& text, int width, int height);

  ui::TextAttributes attributes_;
  CaptionMap captions_;
  std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts_;
  mutable std::mutex mutex_;
  std::map<std::string, CacheItem> captionCache_;
  std::unique_ptr<Overlay> overlay_;  // the caption drawn last
};

}  // namespace zorb::companions
