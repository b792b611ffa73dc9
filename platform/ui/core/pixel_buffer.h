// PixelBuffer: a width × height grid of 8-bit RGBA pixels with straight
// (not premultiplied) alpha, rows top to bottom with no padding.
//
// A value; any thread.
//
//   PixelBuffer px(2, 1);
//   px.set(1, 0, {255, 0, 0, 255});
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorb::ui {

struct PixelBuffer {
  using Pixel = std::array<std::uint8_t, 4>;

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  PixelBuffer() = default;
  PixelBuffer(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

  bool isEmpty() const { return width <= 0 || height <= 0; }
  Pixel at(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void set(int x, int y, Pixel px) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = px[0];
    p[1] = px[1];
    p[2] = px[2];
    p[3] = px[3];
  }

  bool operator==(const PixelBuffer&) const = default;
};

}  // namespace zorb::ui
