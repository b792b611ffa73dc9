#include "platform/ui/render/box_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorb::ui {

namespace {

// The pixels blurred on this thread, for gaussianBlurredPixels.
thread_local std::uint64_t gBlurredPixels = 0;

// Widths of three boxes whose repeated blur approximates the gaussian.
std::vector<int> boxesForGauss(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
  std::vector<int> sizes;
  for (int i = 0; i < 3; ++i) sizes.push_back(i < m ? lower : upper);
  return sizes;
}

// One box pass of radius r along the rows over four float channels; outside
// the bitmap is zero.
void boxPassRows(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r) {
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    const float* in = src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    float* out = dst.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    float sum[4] = {0, 0, 0, 0};
    for (int i = 0; i <= std::min(r, w - 1); ++i) {
      for (int c = 0; c < 4; ++c) sum[c] += in[i * 4 + c];
    }
    for (int i = 0; i < w; ++i) {
      for (int c = 0; c < 4; ++c) out[i * 4 + c] = sum[c] * scale;
      const int add = i + r + 1;
      const int remove = i - r;
      if (add < w) {
        for (int c = 0; c < 4; ++c) sum[c] += in[add * 4 + c];
      }
      if (remove >= 0) {
        for (int c = 0; c < 4; ++c) sum[c] -= in[remove * 4 + c];
      }
    }
  }
}

// The same pass along the columns, all columns at once a row at a time, so
// that memory is read in order; each column's sums run as in a column walk.
void boxPassColumns(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r) {
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  const std::size_t rowLength = static_cast<std::size_t>(w) * 4;
  auto row = [rowLength](const std::vector<float>& v, int y) { return v.data() + static_cast<std::size_t>(y) * rowLength; };
  std::vector<float> sum(rowLength, 0.0f);
  for (int i = 0; i <= std::min(r, h - 1); ++i) {
    const float* in = row(src, i);
    for (std::size_t k = 0; k < rowLength; ++k) sum[k] += in[k];
  }
  for (int i = 0; i < h; ++i) {
    float* out = dst.data() + static_cast<std::size_t>(i) * rowLength;
    for (std::size_t k = 0; k < rowLength; ++k) out[k] = sum[k] * scale;
    const int add = i + r + 1;
    const int remove = i - r;
    if (add < h) {
      const float* in = row(src, add);
      for (std::size_t k = 0; k < rowLength; ++k) sum[k] += in[k];
    }
    if (remove >= 0) {
      const float* in = row(src, remove);
      for (std::size_t k = 0; k < rowLength; ++k) sum[k] -= in[k];
    }
  }
}

// Three box passes in each direction over premultiplied floats.
void blurPremultiplied(std::vector<float>& a, int w, int h, double sigma) {
  std::vector<float> b(a.size());
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    boxPassRows(a, b, w, h, r);
    boxPassColumns(b, a, w, h, r);
  }
}

// A wide blur keeps no detail finer than a few pixels, so it is worked out
// on blocks of `shrink` by `shrink` pixels: 1 (none) below a sigma of 10,
// then one block side for every 5 pixels of sigma, at most 8.
int shrinkFor(double sigma) { return std::clamp(static_cast<int>(sigma / 5), 1, 8); }

}  // namespace

std::uint64_t gaussianBlurredPixels() { return gBlurredPixels; }

void gaussianBlur(PixelBuffer& px, double sigma) {
  if (px.isEmpty() || !(sigma > 0.5)) return;
  const int w = px.width, h = px.height;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  gBlurredPixels += n;
  // Rounded half away from zero, as lround does: all values are at least 0.
  const auto rounded = [](float v) { return static_cast<std::uint8_t>(v + 0.5f); };
  // Writes premultiplied colour `p` back as straight colour into `out`.
  const auto store = [&rounded](const float* p, std::uint8_t* out) {
    const float alpha = std::clamp(p[3], 0.0f, 255.0f);
    out[3] = rounded(alpha);
    const float unpremultiply = alpha > 0 ? 255.0f / alpha : 0;
    for (int c = 0; c < 3; ++c) out[c] = rounded(std::clamp(p[c] * unpremultiply, 0.0f, 255.0f));
  };
  const int shrink = shrinkFor(sigma);
  if (shrink == 1) {
    std::vector<float> a(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      const float alpha = px.rgba[i * 4 + 3] / 255.0f;
      for (std::size_t c = 0; c < 3; ++c) a[i * 4 + c] = px.rgba[i * 4 + c] * alpha;
      a[i * 4 + 3] = px.rgba[i * 4 + 3];
    }
    blurPremultiplied(a, w, h, sigma);
    for (std::size_t i = 0; i < n; ++i) store(&a[i * 4], &px.rgba[i * 4]);
    return;
  }
  // Blocks averaged (what lies past the edges counts as transparent, as in
  // the passes), blurred, and read back bilinearly between the blocks'
  // centres. Averaging and reading back spread a pixel by about shrink / 2
  // themselves, which the small blur leaves out.
  const int sw = (w + shrink - 1) / shrink, sh = (h + shrink - 1) / shrink;
  std::vector<float> small(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4, 0.0f);
  const float perPixel = 1.0f / static_cast<float>(shrink * shrink);
  for (int y = 0; y < h; ++y) {
    float* row = &small[static_cast<std::size_t>(y / shrink) * static_cast<std::size_t>(sw) * 4];
    const std::uint8_t* in = &px.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
    for (int x = 0; x < w; ++x) {
      float* s = row + static_cast<std::size_t>(x / shrink) * 4;
      const float alpha = in[x * 4 + 3] * perPixel;
      for (int c = 0; c < 3; ++c) s[c] += in[x * 4 + c] * alpha / 255.0f;
      s[3] += alpha;
    }
  }
  const double spread = shrink * shrink / 4.0;
  blurPremultiplied(small, sw, sh, std::sqrt(std::max(sigma * sigma - spread, 1.0)) / shrink);
  struct Tap {
    int a = 0, b = 0;
    float t = 0;  // the second one's weight
  };
  const auto taps = [shrink](int count, int smallCount) {
    std::vector<Tap> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double f = std::clamp((i + 0.5) / shrink - 0.5, 0.0, smallCount - 1.0);
      const int i0 = static_cast<int>(f);
      out[static_cast<std::size_t>(i)] = {i0, std::min(i0 + 1, smallCount - 1), static_cast<float>(f - i0)};
    }
    return out;
  };
  const std::vector<Tap> columns = taps(w, sw), lines = taps(h, sh);
  std::vector<float> row(static_cast<std::size_t>(sw) * 4);
  for (int y = 0; y < h; ++y) {
    const Tap& line = lines[static_cast<std::size_t>(y)];
    const float* r0 = &small[static_cast<std::size_t>(line.a) * static_cast<std::size_t>(sw) * 4];
    const float* r1 = &small[static_cast<std::size_t>(line.b) * static_cast<std::size_t>(sw) * 4];
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = r0[k] + (r1[k] - r0[k]) * line.t;
    std::uint8_t* out = &px.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
    for (int x = 0; x < w; ++x) {
      const Tap& column = columns[static_cast<std::size_t>(x)];
      const float* p0 = &row[static_cast<std::size_t>(column.a) * 4];
      const float* p1 = &row[static_cast<std::size_t>(column.b) * 4];
      float p[4];
      for (int c = 0; c < 4; ++c) p[c] = p0[c] + (p1[c] - p0[c]) * column.t;
      store(p, out + static_cast<std::size_t>(x) * 4);
    }
  }
}

}  // namespace zorb::ui
