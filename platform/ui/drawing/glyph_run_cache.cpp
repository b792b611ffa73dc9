#include "platform/ui/drawing/glyph_run_cache.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace zorb::ui {

namespace {

bool whole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

// The device pixel cairo puts a glyph at (it rounds halves up).
std::int64_t pixel(double v) { return static_cast<std::int64_t>(std::floor(v + 0.5)); }

// Whether `cr` clips to nothing but rectangles on whole device pixels (no
// clip at all is one: the target's bounds).
bool clipsToWholePixels(cairo_t* cr, const cairo_matrix_t& m) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  bool ok = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    ok = whole(r.x * m.xx + m.x0) && whole(r.y * m.yy + m.y0) && whole(r.width * m.xx) && whole(r.height * m.yy);
  }
  cairo_rectangle_list_destroy(list);
  return ok;
}

}  // namespace

bool GlyphRunCache::Key::operator==(const Key& o) const {
  return face == o.face && deviceSize == o.deviceSize && glyphs == o.glyphs;
}

std::size_t GlyphRunCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.face);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<double>()(k.deviceSize));
  for (std::int64_t g : k.glyphs) mix(std::hash<std::int64_t>()(g));
  return h;
}

GlyphRunCache::~GlyphRunCache() { clear(); }

void GlyphRunCache::clear() {
  for (auto& [key, entry] : entries_) cairo_surface_destroy(entry.image);
  entries_.clear();
  bytes_ = 0;
}

bool GlyphRunCache::draw(cairo_t* cr, std::uint64_t clipGeneration, cairo_font_face_t* fontFace, const void* faceKey,
                         double size, const double rgba[4], const cairo_glyph_t* glyphs, int count) {
  if (count <= 0) return true;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx > 0)) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  if (clipGeneration != clipGeneration_ || std::memcmp(&m, &clipMatrix_, sizeof m) != 0) {
    // The clip is looked at again once it or the transform changed.
    clipGeneration_ = clipGeneration;
    clipMatrix_ = m;
    clipOk_ = clipsToWholePixels(cr, m);
  }
  if (!clipOk_) return false;

  // The key is made in place (no allocation for a stretch drawn before).
  Key& key = probe_;
  key.face = faceKey;
  key.deviceSize = size * m.xx;
  key.glyphs.clear();
  const std::int64_t firstX = pixel(glyphs[0].x * m.xx + m.x0), firstY = pixel(glyphs[0].y * m.yy + m.y0);
  for (int i = 0; i < count; ++i) {
    key.glyphs.push_back(static_cast<std::int64_t>(glyphs[i].index));
    key.glyphs.push_back(pixel(glyphs[i].x * m.xx + m.x0) - firstX);
    key.glyphs.push_back(pixel(glyphs[i].y * m.yy + m.y0) - firstY);
  }
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // The stretch's ink (measured from the first glyph) on whole device
    // pixels, with room for its antialiased edges.
    cairo_text_extents_t ink;
    cairo_glyph_extents(cr, glyphs, count, &ink);
    Entry entry;
    if (ink.width > 0 && ink.height > 0) {
      constexpr int kMargin = 2;
      const double x0 = std::floor((glyphs[0].x + ink.x_bearing) * m.xx + m.x0) - kMargin;
      const double y0 = std::floor((glyphs[0].y + ink.y_bearing) * m.yy + m.y0) - kMargin;
      const int w = static_cast<int>(std::ceil(ink.width * m.xx)) + 2 * kMargin + 1;
      const int h = static_cast<int>(std::ceil(ink.height * m.yy)) + 2 * kMargin + 1;
      entry.image = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
      cairo_t* scratch = cairo_create(entry.image);
      cairo_matrix_t shifted = m;
      shifted.x0 -= x0;
      shifted.y0 -= y0;
      cairo_set_matrix(scratch, &shifted);
      cairo_set_font_face(scratch, fontFace);
      cairo_set_font_size(scratch, size);
      // The glyphs' masks added up, as cairo adds them before compositing
      // the colour through their sum.
      cairo_set_operator(scratch, CAIRO_OPERATOR_ADD);
      cairo_set_source_rgba(scratch, 0, 0, 0, 1);
      cairo_show_glyphs(scratch, glyphs, count);
      cairo_destroy(scratch);
      cairo_surface_flush(entry.image);
      entry.dx = static_cast<int>(static_cast<std::int64_t>(x0) - firstX);
      entry.dy = static_cast<int>(static_cast<std::int64_t>(y0) - firstY);
      const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(entry.image)) * h;
      if (bytes_ + bytes > kCapacityBytes) clear();
      bytes_ += bytes;
    }
    it = entries_.emplace(key, entry).first;
  }
  const Entry& e = it->second;
  if (!e.image) return true;  // nothing inked (spaces)
  const double x = static_cast<double>(firstX + e.dx), y = static_cast<double>(firstY + e.dy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
  cairo_mask_surface(cr, e.image, x, y);
  cairo_restore(cr);
  return true;
}

}  // namespace zorb::ui
