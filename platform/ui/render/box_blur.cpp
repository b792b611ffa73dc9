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

}  // namespace

std::uint64_t gaussianBlurredPixels() { return gBlurredPixels; }

void gaussianBlur(PixelBuffer& px, double sigma) {
  if (px.isEmpty() || !(sigma > 0.5)) return;
  const std::size_t n = static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height);
  gBlurredPixels += n;
  std::vector<float> a(n * 4), b(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float alpha = px.rgba[i * 4 + 3] / 255.0f;
    for (int c = 0; c < 3; ++c) a[i * 4 + static_cast<std::size_t>(c)] = px.rgba[i * 4 + static_cast<std::size_t>(c)] * alpha;
    a[i * 4 + 3] = px.rgba[i * 4 + 3];
  }
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    boxPassRows(a, b, px.width, px.height, r);
    boxPassColumns(b, a, px.width, px.height, r);
  }
  // Rounded half away from zero, as lround does: all values are at least 0.
  const auto rounded = [](float v) { return static_cast<std::uint8_t>(v + 0.5f); };
  for (std::size_t i = 0; i < n; ++i) {
    const float alpha = std::clamp(a[i * 4 + 3], 0.0f, 255.0f);
    px.rgba[i * 4 + 3] = rounded(alpha);
    const float unpremultiply = alpha > 0 ? 255.0f / alpha : 0;
    for (int c = 0; c < 3; ++c) {
      const float v = a[i * 4 + static_cast<std::size_t>(c)] * unpremultiply;
      px.rgba[i * 4 + static_cast<std::size_t>(c)] = rounded(std::clamp(v, 0.0f, 255.0f));
    }
  }
}

}  // namespace zorb::ui
