// Helpers of the companion screens' tests: fonts, flat BGRA frames, a loop
// driven until a condition holds, and clips written to a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/media/mp4_writer.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::companions::testing {

inline std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts() {
  static std::shared_ptr<const ui::FreeTypeTextMeasurer> shared = [] {
    auto made = ui::FreeTypeTextMeasurer::create();
    return made ? std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*made)) : nullptr;
  }();
  return shared;
}

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
  Frame(int w, int h, std::uint8_t grey) : width(w), height(h), bgra(static_cast<std::size_t>(w) * h * 4, grey) {
    for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  }
  std::uint8_t grey(int x, int y) const { return bgra[(static_cast<std::size_t>(y) * width + x) * 4 + 1]; }
};

// Bounds of the pixels whose green channel passes `above` in rows [top, bottom).
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};
inline Box brightBox(const std::uint8_t* bgra, int width, int height, int stride, int above, int top = 0,
                     int bottom = -1) {
  Box box;
  if (bottom < 0) bottom = height;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      if (bgra[static_cast<std::size_t>(y) * stride + x * 4 + 1] > above) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  return box;
}

// Serves the loop (and the pool's replies) until `done`; false after four
// minutes, which only a hang takes: the cases here decode speech and encode
// clips for seconds of CPU, which a loaded machine stretches many times over.
inline bool runUntil(runtime::MainLoop& loop, const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::minutes(4)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using TempFolder = foundation::testing::TempFolder;

// A clip of flat grey frames with a quiet tone as audio.
inline void writeClip(const std::filesystem::path& path, int width, int height, int frames, int fps = 30,
                      std::uint8_t grey = 80) {
  auto writer = media::Mp4Writer::create(
      {.path = path, .width = width, .height = height, .frameRate = fps, .audioSampleRate = 24000});
  ASSERT_TRUE(writer) << writer.error().describe();
  std::vector<float> audio(static_cast<std::size_t>(24000) * frames / fps);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * static_cast<float>(std::sin(i * 0.05));
  ASSERT_TRUE((*writer)->writeAudio(audio));
  Frame frame(width, height, grey);
  for (int i = 0; i < frames; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.bgra.data(), width * 4, i));
  ASSERT_TRUE((*writer)->finish());
}

inline std::vector<char> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zorb::companions::testing
