#include "platform/ui/render/box_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorb::ui {

namespace {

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

// One box pass of radius r along rows (stride 1) or columns, over four
// float channels; outside the bitmap is zero.
void boxPass(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> std::size_t {
      const int x = horizontal ? i : line;
      const int y = horizontal ? line : i;
      return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    };
    float sum[4] = {0, 0, 0, 0};
    for (int i = 0; i <= std::min(r, length - 1); ++i) {
      for (int c = 0; c < 4; ++c) sum[c] += src[at(i) + static_cast<std::size_t>(c)];
    }
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < 4; ++c) dst[at(i) + static_cast<std::size_t>(c)] = sum[c] * scale;
      const int add = i + r + 1;
      const int remove = i - r;
      if (add < length) {
        for (int c = 0; c < 4; ++c) sum[c] += src[at(add) + static_cast<std::size_t>(c)];
      }
      if (remove >= 0) {
        for (int c = 0; c < 4; ++c) sum[c] -= src[at(remove) + static_cast<std::size_t>(c)];
      }
    }
  }
}

}  // namespace

void gaussianBlur(PixelBuffer& px, double sigma) {
  if (px.isEmpty() || !(sigma > 0.5)) return;
  const std::size_t n = static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height);
  std::vector<float> a(n * 4), b(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float alpha = px.rgba[i * 4 + 3] / 255.0f;
    for (int c = 0; c < 3; ++c) a[i * 4 + static_cast<std::size_t>(c)] = px.rgba[i * 4 + static_cast<std::size_t>(c)] * alpha;
    a[i * 4 + 3] = px.rgba[i * 4 + 3];
  }
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    boxPass(a, b, px.width, px.height, r, true);
    boxPass(b, a, px.width, px.height, r, false);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float alpha = std::clamp(a[i * 4 + 3], 0.0f, 255.0f);
    px.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(alpha));
    for (int c = 0; c < 3; ++c) {
      const float v = alpha > 0 ? a[i * 4 + static_cast<std::size_t>(c)] / (alpha / 255.0f) : 0;
      px.rgba[i * 4 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    }
  }
}

}  // namespace zorb::ui
