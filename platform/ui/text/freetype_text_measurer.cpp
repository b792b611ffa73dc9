#include "platform/ui/text/freetype_text_measurer.h"

#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/ubidi.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

namespace zorb::ui {

namespace {

// File names per family (sans, serif, mono) and style (regular, bold,
// italic, bold italic).
constexpr const char* kFiles[3][4] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
     "DejaVuSans-BoldOblique.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
     "DejaVuSerif-BoldItalic.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
     "DejaVuSansMono-BoldOblique.ttf"},
};

bool contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The fallback chain after the DejaVu faces, in the order faces are tried.
constexpr const char* kFallbackFiles[] = {
    "NotoSansArabic-Regular.ttf",     "NotoSansHebrew-Regular.ttf",    "NotoSansDevanagari-Regular.ttf",
    "NotoSansBengali-Regular.ttf",    "NotoSansGurmukhi-Regular.ttf",  "NotoSansGujarati-Regular.ttf",
    "NotoSansOriya-Regular.ttf",      "NotoSansTamil-Regular.ttf",     "NotoSansTelugu-Regular.ttf",
    "NotoSansKannada-Regular.ttf",    "NotoSansMalayalam-Regular.ttf", "NotoSansSinhala-Regular.ttf",
    "NotoSansThai-Regular.ttf",       "NotoSansLao-Regular.ttf",       "NotoSansKhmer-Regular.ttf",
    "NotoSansMyanmar-Regular.ttf",    "NotoSansArmenian-Regular.ttf",  "NotoSansGeorgian-Regular.ttf",
    "NotoSansEthiopic-Regular.ttf",   "NotoSansSyriac-Regular.ttf",    "NotoSansThaana-Regular.ttf",
    "NotoSansCherokee-Regular.ttf",   "NotoSans-Regular.ttf",          "NotoSansSymbols-Regular.ttf",
    "NotoSansSymbols2-Regular.ttf",   "NotoSansMath-Regular.ttf",
};
constexpr const char* kEmojiFile = "NotoColorEmoji.ttf";
// HarfBuzz positions glyphs in 1/1024 point: rounding far below what
// layout can see, and whole units the shaping cache keeps as they are.
constexpr double kUnitsPerPoint = 1024;

// Characters that never start a piece of their own: they attach to the
// character before them and are set in its face.
bool attaches(char32_t cp) {
  if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
      (cp >= 0xE0020 && cp <= 0xE007F) || cp == 0x20E3) {
    return true;
  }
  int8_t type = u_charType(static_cast<UChar32>(cp));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool prefersEmoji(char32_t cp, char32_t next) {
  if (next == 0xFE0F) return true;
  if (next == 0xFE0E) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION);
}

bool hasGlyph(FT_Face face, char32_t cp) { return face && FT_Get_Char_Index(face, cp) != 0; }

}  // namespace

Result<std::unique_ptr<FreeTypeTextMeasurer>> FreeTypeTextMeasurer::create(
    const std::filesystem::path& dir, const std::filesystem::path& fallbackDir) {
  std::unique_ptr<FreeTypeTextMeasurer> m(new FreeTypeTextMeasurer());
  if (FT_Init_FreeType(&m->library_) != 0) return Error("text", "cannot start FreeType");
  for (int family = 0; family < 3; ++family) {
    for (int style = 0; style < 4; ++style) {
      Face& f = m->faces_[family * 4 + style];
      f.file = dir / kFiles[family][style];
      if (FT_New_Face(m->library_, f.file.c_str(), 0, &f.ft) != 0) {
        f.ft = nullptr;
        continue;
      }
      // HarfBuzz reads its own copy of the file, so shaping never shares
      // state with the FreeType face that drawing uses; its OpenType font
      // functions scale with hb_font_set_scale.
      hb_blob_t* blob = hb_blob_create_from_file(f.file.c_str());
      hb_face_t* hbFace = hb_face_create(blob, 0);
      f.hb = hb_font_create(hbFace);
      hb_face_destroy(hbFace);
      hb_blob_destroy(blob);
    }
  }
  if (m->faces_[0].ft == nullptr) {
    return Error("text", "no usable font at " + m->faces_[0].file.string());
  }
  auto load = [&](const std::filesystem::path& file) -> bool {
    Face f;
    f.file = file;
    if (FT_New_Face(m->library_, f.file.c_str(), 0, &f.ft) != 0) return false;
    hb_blob_t* blob = hb_blob_create_from_file(f.file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, 0);
    f.hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    m->fallbacks_.push_back(f);
    return true;
  };
  for (const char* file : kFallbackFiles) load(fallbackDir / file);
  // Reserve first: the emoji face is pointed to.
  m->fallbacks_.reserve(m->fallbacks_.size() + 1);
  if (load(fallbackDir / kEmojiFile)) m->emoji_ = &m->fallbacks_.back();
  // Missing styles fall back to the upright face of their family, then to
  // sans; a family without an italic face takes the system (sans) italic,
  // as the platform gives the italic system font for such a family.
  for (int family = 0; family < 3; ++family) {
    for (int style = 0; style < 4; ++style) {
      Face& f = m->faces_[family * 4 + style];
      if (f.ft) continue;
      const Face* fallback = &m->faces_[family * 4 + (style & 1)];
      if ((style & 2) && m->faces_[style].ft) fallback = &m->faces_[style];
      if (!fallback->ft) fallback = &m->faces_[family * 4];
      if (!fallback->ft) fallback = &m->faces_[style & 1];
      if (!fallback->ft) fallback = &m->faces_[0];
      f.file = fallback->file;
      f.ft = fallback->ft;
      FT_Reference_Face(f.ft);
      f.hb = hb_font_reference(fallback->hb);
    }
  }
  return m;
}

FreeTypeTextMeasurer::~FreeTypeTextMeasurer() {
  for (Face& f : fallbacks_) {
    if (f.hb) hb_font_destroy(f.hb);
    if (f.ft) FT_Done_Face(f.ft);
  }
  for (Face& f : faces_) {
    if (f.hb) hb_font_destroy(f.hb);
    if (f.ft) FT_Done_Face(f.ft);
  }
  if (library_) FT_Done_FreeType(library_);
}

int FreeTypeTextMeasurer::slot(const Font& font) const {
  int family = 0;
  const std::string& name = font.familyName();
  if (font.design() == FontDesign::monospaced || contains(name, "Mono") ||
      contains(name, "Menlo") || contains(name, "Courier")) {
    family = 2;
  } else if (font.design() == FontDesign::serif || contains(name, "Serif") ||
             contains(name, "Times") || contains(name, "Georgia")) {
    family = 1;
  }
  int style = (font.isBold() ? 1 : 0) + (font.isItalic() ? 2 : 0);
  return family * 4 + style;
}

FT_Face FreeTypeTextMeasurer::face(const Font& font) const { return faces_[slot(font)].ft; }

const std::filesystem::path& FreeTypeTextMeasurer::faceFile(const Font& font) const {
  return faces_[slot(font)].file;
}

FontLineMetrics FreeTypeTextMeasurer::lineMetrics(const Font& font) const {
  FT_Face f = face(font);
  double scale = font.pointSize() / f->units_per_EM;
  double ascent = f->ascender * scale;
  double descent = -f->descender * scale;
  double leading = std::max(0.0, f->height * scale - ascent - descent);
  return {ascent, descent, leading};
}

const FreeTypeTextMeasurer::Face& FreeTypeTextMeasurer::faceFor(const Face& primary,
                                                                 char32_t cp) const {
  if (hasGlyph(primary.ft, cp)) return primary;
  for (const Face& f : fallbacks_) {
    if (hasGlyph(f.ft, cp)) return f;
  }
  return primary;
}

template <typename UseCached, typename UseFresh>
void FreeTypeTextMeasurer::useShaped(const Font& font, std::u16string_view text, Direction direction,
                                     UseCached useCached, UseFresh useFresh) const {
  if (text.empty()) return useFresh(std::vector<ShapedGlyph>{});
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  const bool rtl = direction == Direction::automatic ? ubidi_getBaseDirection(units, length) == UBIDI_RTL
                                                    : direction == Direction::rightToLeft;
  // The cache key: what decides the glyphs, then the text.
  std::u16string key(5, u'\0');
  key[0] = static_cast<char16_t>(slot(font));
  key[1] = rtl ? 1 : 0;
  key[2] = font.hasMonospacedDigits() ? 1 : 0;
  const auto scaleKey = static_cast<uint32_t>(std::lround(font.pointSize() * 1024));
  key[3] = static_cast<char16_t>(scaleKey & 0xFFFF);
  key[4] = static_cast<char16_t>(scaleKey >> 16);
  key.append(text);
  {
    std::lock_guard lock(mutex_);
    auto it = shaped_.find(key);
    if (it != shaped_.end()) {
      shapedOrder_.splice(shapedOrder_.begin(), shapedOrder_, it->second);
      ++shapeHits_;
      // Read where the cache holds them: a label measured at a new width
      // copies no glyphs.
      return useCached(std::span<const KeptGlyph>(it->second->glyphs));
    }
  }
  // About one glyph for each unit: no growing of the vector on the way.
  std::vector<ShapedGlyph> out;
  out.reserve(text.size());
  shapeEach(font, text, rtl, [&](const ShapedGlyph& g) { out.push_back(g); });
  remember(std::move(key), out);
  useFresh(std::move(out));
}

std::vector<FreeTypeTextMeasurer::ShapedGlyph> FreeTypeTextMeasurer::shape(
    const Font& font, std::u16string_view text, Direction direction) const {
  std::vector<ShapedGlyph> out;
  useShaped(
      font, text, direction,
      [&](std::span<const KeptGlyph> cached) {
        out.reserve(cached.size());
        for (const KeptGlyph& kept : cached) out.push_back(unpack(kept));
      },
      [&](std::vector<ShapedGlyph>&& fresh) { out = std::move(fresh); });
  return out;
}

template <typename Emit>
void FreeTypeTextMeasurer::shapeEach(const Font& font, std::u16string_view text, bool rtl, Emit emit) const {
  const Face& primary = faces_[slot(font)];
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  // Split the text into pieces set in one face each.
  struct Piece {
    size_t start, end;
    const Face* face;
  };
  std::vector<Piece> pieces;
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 cp;
    U16_NEXT(units, i, length, cp);
    UChar32 next = 0;
    if (i < length) {
      int32_t j = i;
      U16_NEXT(units, j, length, next);
    }
    const Face* face;
    if (!pieces.empty() && attaches(static_cast<char32_t>(cp))) {
      face = pieces.back().face;
    } else if (emoji_ && prefersEmoji(static_cast<char32_t>(cp), static_cast<char32_t>(next)) &&
               hasGlyph(emoji_->ft, static_cast<char32_t>(cp))) {
      face = emoji_;
    } else {
      face = &faceFor(primary, static_cast<char32_t>(cp));
    }
    if (!pieces.empty() && pieces.back().face == face) {
      pieces.back().end = static_cast<size_t>(i);
    } else {
      pieces.push_back({static_cast<size_t>(start), static_cast<size_t>(i), face});
    }
  }
  if (rtl) std::reverse(pieces.begin(), pieces.end());

  std::lock_guard lock(mutex_);
  int scale = static_cast<int>(std::lround(font.pointSize() * kUnitsPerPoint));
  hb_feature_t tnum;
  hb_feature_from_string("tnum", -1, &tnum);
  for (const Piece& piece : pieces) {
    hb_font_t* hb = piece.face->hb;
    hb_font_set_scale(hb, scale, scale);
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is the context, so joining scripts join across pieces.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), length,
                        static_cast<unsigned>(piece.start), static_cast<int>(piece.end - piece.start));
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(hb, buffer, font.hasMonospacedDigits() ? &tnum : nullptr,
             font.hasMonospacedDigits() ? 1 : 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const bool color = piece.face == emoji_;
    for (unsigned i = 0; i < count; ++i) {
      emit(ShapedGlyph{info[i].codepoint, info[i].cluster, pos[i].x_advance / kUnitsPerPoint,
                       {pos[i].x_offset / kUnitsPerPoint, pos[i].y_offset / kUnitsPerPoint},
                       piece.face->ft, color});
    }
    hb_buffer_destroy(buffer);
  }
}

const FreeTypeTextMeasurer::Face& FreeTypeTextMeasurer::faceAt(uint8_t index) const {
  return index < kFaces ? faces_[index] : fallbacks_[index - kFaces];
}

uint8_t FreeTypeTextMeasurer::indexOf(FT_Face face) const {
  for (size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i].ft == face) return static_cast<uint8_t>(i);
  }
  for (size_t i = 0; i < fallbacks_.size(); ++i) {
    if (fallbacks_[i].ft == face) return static_cast<uint8_t>(kFaces + i);
  }
  return 0;
}

FreeTypeTextMeasurer::ShapedGlyph FreeTypeTextMeasurer::unpack(const KeptGlyph& kept) const {
  const Face& face = faceAt(kept.face);
  return {kept.glyph, kept.cluster, kept.advance / kUnitsPerPoint,
          {kept.offsetX / kUnitsPerPoint, kept.offsetY / kUnitsPerPoint}, face.ft, &face == emoji_};
}

void FreeTypeTextMeasurer::remember(std::u16string key, const std::vector<ShapedGlyph>& glyphs) const {
  // The entry's own bytes and a share for the list and map nodes around it.
  constexpr size_t kEntryOverhead = sizeof(ShapeEntry) + 8 * sizeof(void*);
  const size_t bytes = key.size() * sizeof(char16_t) + glyphs.size() * sizeof(KeptGlyph) + kEntryOverhead;
  if (bytes > shapeCacheLimit_ / 8 || shaped_.contains(key)) return;
  // A face's index is looked up when it changes, which is seldom along a
  // text. Positions are whole HarfBuzz units, so they go back exactly.
  std::vector<KeptGlyph> kept;
  kept.reserve(glyphs.size());
  FT_Face lastFace = nullptr;
  uint8_t lastIndex = 0;
  for (const ShapedGlyph& g : glyphs) {
    if (g.face != lastFace) {
      lastFace = g.face;
      lastIndex = indexOf(g.face);
    }
    const auto units = [](double points) { return static_cast<int32_t>(std::lround(points * kUnitsPerPoint)); };
    kept.push_back({g.glyph, static_cast<uint32_t>(g.cluster), units(g.advance), units(g.offset.x), units(g.offset.y),
                    lastIndex});
  }
  // A text that grows as it streams is shaped again at every length it
  // reaches, and only its latest length is drawn again: the entry kept
  // last makes way for a text that extends it, rather than every length
  // of a reply filling the cache.
  if (lastKept_ != shapedOrder_.end() && lastKept_->key.size() < key.size() &&
      std::u16string_view(key).starts_with(lastKept_->key)) {
    shaped_.erase(lastKept_->key);
    shapedBytes_ -= lastKept_->bytes;
    shapedOrder_.erase(lastKept_);
  }
  shapedOrder_.push_front({std::move(key), std::move(kept), bytes});
  shaped_.emplace(shapedOrder_.front().key, shapedOrder_.begin());
  lastKept_ = shapedOrder_.begin();
  shapedBytes_ += bytes;
  trimShapeCache();
}

void FreeTypeTextMeasurer::trimShapeCache() const {
  while (shapedBytes_ > shapeCacheLimit_ && !shapedOrder_.empty()) {
    const ShapeEntry& oldest = shapedOrder_.back();
    if (lastKept_ == std::prev(shapedOrder_.end())) lastKept_ = shapedOrder_.end();
    shaped_.erase(oldest.key);
    shapedBytes_ -= oldest.bytes;
    shapedOrder_.pop_back();
  }
}

FreeTypeTextMeasurer::ShapeCacheUse FreeTypeTextMeasurer::shapeCacheUse() const {
  std::lock_guard lock(mutex_);
  return {shaped_.size(), shapedBytes_, shapeHits_};
}

void FreeTypeTextMeasurer::setShapeCacheLimit(size_t bytes) {
  std::lock_guard lock(mutex_);
  shapeCacheLimit_ = bytes;
  trimShapeCache();
}

void FreeTypeTextMeasurer::advances(const Font& font, std::u16string_view text,
                                    std::span<double> out) const {
  std::fill(out.begin(), out.end(), 0.0);
  const auto add = [&](const ShapedGlyph& g) {
    if (g.cluster < out.size()) out[g.cluster] += g.advance;
  };
  // A text too large for the cache is never held as glyphs: its advances
  // are summed as HarfBuzz sets it.
  size_t limit = 0;
  {
    std::lock_guard lock(mutex_);
    limit = shapeCacheLimit_;
  }
  if (text.size() * (sizeof(char16_t) + sizeof(KeptGlyph)) > limit / 8) {
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    shapeEach(font, text, ubidi_getBaseDirection(units, static_cast<int32_t>(text.size())) == UBIDI_RTL, add);
    return;
  }
  useShaped(
      font, text, Direction::automatic,
      [&](std::span<const KeptGlyph> cached) {
        for (const KeptGlyph& g : cached) {
          if (g.cluster < out.size()) out[g.cluster] += g.advance / kUnitsPerPoint;
        }
      },
      [&](std::vector<ShapedGlyph>&& fresh) {
        for (const ShapedGlyph& g : fresh) add(g);
      });
}

}  // namespace zorb::ui
