// FreeTypeTextMeasurer: a text measurer on real fonts: FreeType faces of the
// DejaVu family shaped with HarfBuzz.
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
#include <memory>
#include <mutex>

#include "platform/runtime/result.h"
#include "platform/ui/text/text_measurer.h"

struct hb_font_t;

namespace zorb::ui {

class FreeTypeTextMeasurer final : public TextMeasurer {
 public:
  static constexpr const char* kDefaultFontDirectory = "/usr/share/fonts/truetype/dejavu";

  // Fails when the directory has no DejaVuSans.ttf or FreeType cannot start.
  static Result<std::unique_ptr<FreeTypeTextMeasurer>> create(
      const std::filesystem::path& fontDirectory = kDefaultFontDirectory);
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
  };
  // Glyphs of `text` set in `font`, in visual order.
  std::vector<ShapedGlyph> shape(const Font& font, std::u16string_view text) const;

  // The face `font` is drawn with.
  FT_Face face(const Font& font) const;
  // The file of that face, for diagnostics.
  const std::filesystem::path& faceFile(const Font& font) const;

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

  FT_Library library_ = nullptr;
  std::array<Face, kFaces> faces_;
  mutable std::mutex mutex_;
};

}  // namespace zorb::ui
