// GlyphRunCache: the pixels of glyph stretches a CairoContext drew, so that
// a screen drawn again copies each stretch instead of compositing its
// glyphs one by one.
//
// cairo (1.16) draws a stretch of one face's glyphs at whole device pixels:
// it rounds each glyph's position, adds the glyphs' masks and composites
// the colour through their sum (where no two glyphs overlap, glyph by
// glyph, which comes to the same). The cache adds the masks up the same
// way into an alpha image and later composites the colour through it: the
// same operation in the same 8-bit steps, so the pixels come out exactly
// as drawn directly. It answers only where that holds: a transform of an
// equal scale on both axes and a translation, no clip or one of
// device-aligned rectangles, and glyphs that take the source colour
// (colour emoji do not). A stretch is known again by its face, device
// size and the glyphs' rounded positions relative to the first, in any
// colour.
//
// Lives on the thread of its context; owned by it. Holds at most
// kCapacityBytes of pixels; when full it starts over.
//
//   GlyphRunCache runs;
//   if (!runs.draw(cr, clipGeneration, fontFace, face, size, rgba, glyphs.data(), n)) {
//     cairo_show_glyphs(cr, glyphs.data(), n);
//   }
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zorb::ui {

class GlyphRunCache {
 public:
  GlyphRunCache() = default;
  ~GlyphRunCache();
  GlyphRunCache(const GlyphRunCache&) = delete;
  GlyphRunCache& operator=(const GlyphRunCache&) = delete;

  // Draws `count` glyphs of `fontFace` (cairo's face for `faceKey`) at
  // `size` in the source colour `rgba` (straight, alpha applied) on `cr` as
  // cairo_show_glyphs would; the font face, size and source on `cr` are
  // left as the caller set them. `clipGeneration` changes whenever `cr`'s
  // clip may have (its clip is looked at again then). False when the cache
  // cannot answer for `cr`'s state: the caller draws the glyphs itself.
  bool draw(cairo_t* cr, std::uint64_t clipGeneration, cairo_font_face_t* fontFace, const void* faceKey, double size,
            const double rgba[4], const cairo_glyph_t* glyphs, int count);

  static constexpr std::size_t kCapacityBytes = 96u << 20;

 private:
  struct Key {
    const void* face;
    double deviceSize;
    // Glyph index and rounded device position relative to the first glyph's.
    std::vector<std::int64_t> glyphs;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    cairo_surface_t* image = nullptr;
    // Where the image's top left lies from the first glyph's rounded device
    // position.
    int dx = 0, dy = 0;
  };
  void clear();

  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::size_t bytes_ = 0;
  Key probe_{};
  // Whether the clip last looked at was of whole device pixels, for which
  // generation and transform.
  std::uint64_t clipGeneration_ = ~std::uint64_t{0};
  cairo_matrix_t clipMatrix_{};
  bool clipOk_ = false;
};

}  // namespace zorb::ui
