// FreeTypeTextMeasurer: a text measurer on real fonts: FreeType faces of the
// DejaVu family shaped with HarfBuzz, falling back to Noto faces for other
// scripts and to Noto Color Emoji for emoji.
//
// Fallback: each character is set in the first face of the chain that has a
// glyph for it — the DejaVu face the font maps to, then the Noto faces of
// other scripts (Arabic, Hebrew, Indic, South-East Asian and others, then
// Noto Sans, symbols and mathematics), then colour emoji. Characters with
// emoji presentation (or followed by the emoji variation selector) go to
// the emoji face first. Joiners, variation selectors, skin-tone modifiers
// and combining marks stay in the face of the character they attach to.
// Fallback faces missing from the machine are left out of the chain.
//
// Fonts map to faces by design and style: the system font and unknown
// families to DejaVu Sans, serif to DejaVu Serif, monospaced (and families
// whose name says "Mono", "Menlo" or "Courier") to DejaVu Sans Mono; weights
// from semibold up take the bold face and italics the oblique face, when
// those files are installed (otherwise the regular face serves).
// Vertical metrics are the face's ascender, descender and line gap scaled to
// the point size.
//
// Thread-safe: shaping (on HarfBuzz faces read from the font files) is
// serialised by an internal lock and never touches the FreeType faces, so a
// drawing thread may use `face` while other threads measure. The faces live
// as long as the measurer; use one face on one thread at a time.
//
//   auto measurer = FreeTypeTextMeasurer::create();
//   if (measurer) (*measurer)->boundingSize(text, 320);
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/text/text_measurer.h"

struct hb_font_t;

namespace zorb::ui {

class FreeTypeTextMeasurer final : public TextMeasurer {
 public:
  static constexpr const char* kDefaultFontDirectory = "/usr/share/fonts/truetype/dejavu";
  static constexpr const char* kDefaultFallbackDirectory = "/usr/share/fonts/truetype/noto";

  // Fails when the directory has no DejaVuSans.ttf or FreeType cannot start.
  static Result<std::unique_ptr<FreeTypeTextMeasurer>> create(
      const std::filesystem::path& fontDirectory = kDefaultFontDirectory,
      const std::filesystem::path& fallbackDirectory = kDefaultFallbackDirectory);
  ~FreeTypeTextMeasurer() override;

  FreeTypeTextMeasurer(const FreeTypeTextMeasurer&) = delete;
  FreeTypeTextMeasurer& operator=(const FreeTypeTextMeasurer&) = delete;

  FontLineMetrics lineMetrics(const Font& font) const override;
  void advances(const Font& font, std::u16string_view text, std::span<double> out) const override;

  struct ShapedGlyph {
    unsigned glyph = 0;     // glyph index in face(font)
    size_t cluster = 0;     // UTF-16 offset of the character it draws
    double advance = 0;     // in points
    Point offset;           // from the pen position, y up
    FT_Face face = nullptr;  // the face the glyph comes from (fallback included)
    bool color = false;      // a colour (emoji) glyph
  };
  enum class Direction { automatic, leftToRight, rightToLeft };
  // Glyphs of `text` set in `font`, in visual order. Right-to-left text
  // (automatic: text whose first strong character is right to left) places
  // its pieces in different fallback faces from right to left too.
  std::vector<ShapedGlyph> shape(const Font& font, std::u16string_view text,
                                 Direction direction = Direction::automatic) const;

  // The face `font` is drawn with (before fallback).
  FT_Face face(const Font& font) const;
  // The file of that face, for diagnostics.
  const std::filesystem::path& faceFile(const Font& font) const;

  // The shaping cache keeps recently shaped texts up to a number of bytes
  // (of their keys and glyphs), letting the least recently used go first; a
  // text whose entry would take more than an eighth of that is shaped each
  // time and never kept, so a long text that grows (a streamed reply) costs
  // no more than one shaping of it; a text that extends the one kept last
  // (the next length of a streamed reply) takes its place. It keeps each
  // glyph in 24 bytes (a ShapedGlyph takes 56): its 7 MB hold about as many
  // glyphs, and texts about as long (some 35,000 units), as 16 MB of
  // ShapedGlyphs did.
  static constexpr size_t kDefaultShapeCacheBytes = 7 << 20;
  struct ShapeCacheUse {
    size_t entries = 0;
    size_t bytes = 0;
    size_t hits = 0;  // shapings answered from the cache so far
  };
  ShapeCacheUse shapeCacheUse() const;
  // Sets the cache's limit in bytes, dropping what is over it.
  void setShapeCacheLimit(size_t bytes);

 private:
  // Family (sans, serif, mono) × bold × italic.
  static constexpr int kFaces = 12;
  struct Face {
    std::filesystem::path file;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
  };

  FreeTypeTextMeasurer() = default;
  int slot(const Font& font) const;
  // The face that sets `cp`: the primary face, a fallback, or the primary
  // face again when no face has it (it then draws the missing glyph).
  const Face& faceFor(const Face& primary, char32_t cp) const;

  FT_Library library_ = nullptr;
  std::array<Face, kFaces> faces_;
  std::vector<Face> fallbacks_;
  const Face* emoji_ = nullptr;
  // Shapes `text` and hands each glyph, in visual order, to `emit`.
  template <typename Emit>
  void shapeEach(const Font& font, std::u16string_view text, bool rtl, Emit emit) const;
  // Hands the glyphs of `text` to `useCached`, as a span of the cache's
  // KeptGlyphs and under `mutex_`, when the cache holds them;
  // otherwise shapes the text, keeps it when it fits and hands the glyphs
  // to `useFresh`. Either is called exactly once.
  template <typename UseCached, typename UseFresh>
  void useShaped(const Font& font, std::u16string_view text, Direction direction, UseCached useCached,
                 UseFresh useFresh) const;
  // Keeps `glyphs` for `key` when it fits, evicting the least recently
  // used entries to make room; under `mutex_`.
  void remember(std::u16string key, const std::vector<ShapedGlyph>& glyphs) const;
  // Drops least recently used entries until the cache is within its limit;
  // under `mutex_`.
  void trimShapeCache() const;

  // A glyph as the cache keeps it: HarfBuzz's own positions (in 1/1024
  // point), which give a ShapedGlyph's exactly, and its face by index
  // (faceAt).
  struct KeptGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    int32_t advance = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint8_t face = 0;
  };
  static_assert(sizeof(KeptGlyph) == 24);
  // Faces by a KeptGlyph's index: faces_, then fallbacks_.
  const Face& faceAt(uint8_t index) const;
  uint8_t indexOf(FT_Face face) const;
  ShapedGlyph unpack(const KeptGlyph& kept) const;

  mutable std::mutex mutex_;
  // Shaped text by face slot, size, digits, direction and text: a screen
  // drawn again (and the layout before a draw) shapes nothing twice. The
  // list holds the entries, most recently used first; the map finds them by
  // key (its views point into the list's keys).
  struct ShapeEntry {
    std::u16string key;
    std::vector<KeptGlyph> glyphs;
    size_t bytes = 0;
  };
  mutable std::list<ShapeEntry> shapedOrder_;
  mutable std::unordered_map<std::u16string_view, std::list<ShapeEntry>::iterator> shaped_;
  // The entry kept last (the list's end when it has gone).
  mutable std::list<ShapeEntry>::iterator lastKept_ = shapedOrder_.end();
  mutable size_t shapedBytes_ = 0;
  mutable size_t shapeHits_ = 0;
  size_t shapeCacheLimit_ = kDefaultShapeCacheBytes;  // guarded by mutex_
};

}  // namespace zorb::ui
