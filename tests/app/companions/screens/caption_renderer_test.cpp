/*
 * Renders captions into in-memory pixel buffers of an even grey and checks the result by reading
 * the bytes back. Most tests build a renderer over a caption map of 30 steps per second, draw at a
 * time in seconds, then look for bright text, changed grey levels or altered alpha. The layout
 * cache is observed through its size, and one test asks for the layout directly to check the
 * wrapping box.
 */
#include "app/companions/screens/caption_renderer.h"

#include <gtest/gtest.h>

#include "screens_test_support.h"

namespace zorb::companions {
namespace {

using testing::brightBox;
using testing::Frame;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr std::uint8_t kGrey = 64;

CaptionRenderer makeRenderer(std::vector<Caption> captions) {
  return CaptionRenderer(CaptionMap(std::move(captions), 30), testing::fonts());
}

// The caption covers steps 0 to 29, so 1.0 s is step 30, the first one without text. The other
// times lie further past the end or before the start.
TEST(CaptionRendererTest, AFrameWithoutACaptionIsLeftByteForByte) {
  ASSERT_TRUE(testing::fonts());
  auto renderer = makeRenderer({{"Hello", {0, 1}}});
  Frame frame(kWidth, kHeight, kGrey);
  const auto before = frame.bgra;
  for (double t : {1.0, 1.5, -1.0, 99.0}) {
    renderer.render(frame.bgra.data(), kWidth, kHeight, kWidth * 4, t);
    EXPECT_EQ(frame.bgra, before) << t;
  }
  // A time without a caption must not add a layout to the cache either.
  EXPECT_EQ(renderer.cacheSize(), 0u);
}

TEST(CaptionRendererTest, TheCaptionIsWhiteCentredAtThreeQuartersOverADarkHalo) {
  auto renderer = makeRenderer({{"Hello", {0, 1}}});
  Frame frame(kWidth, kHeight, kGrey);
  renderer.render(frame.bgra.data(), kWidth, kHeight, kWidth * 4, 0.5);
  const auto text = brightBox(frame.bgra.data(), kWidth, kHeight, kWidth * 4, 200);
  ASSERT_FALSE(text.empty());
  EXPECT_NEAR(text.centreX(), kWidth / 2.0, 6);
  EXPECT_NEAR(text.centreY(), 0.75 * kHeight, 12);
  // Less than 50 rows of bright pixels means the text stayed on one line.
  EXPECT_LT(text.bottom - text.top, 50);
  // The wide shadow darkens around the text; far above it nothing changes.
  EXPECT_LT(frame.grey(kWidth / 2, static_cast<int>(0.75 * kHeight) - 60), kGrey);
  EXPECT_EQ(frame.grey(kWidth / 2, 10), kGrey);
  // Opaque frames stay opaque.
  for (std::size_t i = 3; i < frame.bgra.size(); i += 4) ASSERT_EQ(frame.bgra[i], 255);
}

TEST(CaptionRendererTest, OneCaptionIsLaidOutOnceAndDrawnAlikeInEveryFrame) {
  auto renderer = makeRenderer({{"Same words", {0, 1}}, {"Other words", {1, 2}}});
  Frame first(kWidth, kHeight, kGrey), second(kWidth, kHeight, kGrey), third(kWidth, kHeight, kGrey);
  renderer.render(first.bgra.data(), kWidth, kHeight, kWidth * 4, 0.1);
  // Another caption is drawn between the two equal ones, so the first layout has to survive it for
  // the cache to hold two entries and the frames to match.
  renderer.render(third.bgra.data(), kWidth, kHeight, kWidth * 4, 1.5);
  renderer.render(second.bgra.data(), kWidth, kHeight, kWidth * 4, 0.9);
  EXPECT_EQ(renderer.cacheSize(), 2u);
  EXPECT_EQ(first.bgra, second.bgra);
  EXPECT_NE(first.bgra, third.bgra);
}

TEST(CaptionRendererTest, ALongCaptionWrapsWithinTheFrameAndStaysCentred) {
  const std::string words = "a caption that is much too long for one line of this narrow frame";
  auto renderer = makeRenderer({{words, {0, 1}}});
  const auto item = renderer.layout(words, kWidth, kHeight);
  // The text box may take 68 % of the width: 0.68 * 360 = 244.8 pixels, with half a pixel for
  // rounding.
  EXPECT_LE(item.rect.size.width, 0.68 * kWidth + 0.5);
  EXPECT_GT(item.rect.size.height, 2 * 40);
  EXPECT_NEAR(item.rect.origin.x + item.rect.size.width / 2, kWidth / 2.0, 0.5);
  EXPECT_NEAR(item.rect.origin.y + item.rect.size.height / 2, 0.75 * kHeight, 0.5);

  // A padded row (as decoders hand out) is drawn through its stride.
  const int stride = kWidth * 4 + 64;
  // The padding is filled with the same grey as the picture, so a write past a row's 1440 picture
  // bytes shows up as a changed value in the last 64.
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * kHeight, kGrey);
  renderer.render(padded.data(), kWidth, kHeight, stride, 0.5);
  const auto text = brightBox(padded.data(), kWidth, kHeight, stride, 200);
  ASSERT_FALSE(text.empty());
  EXPECT_NEAR(text.centreY(), 0.75 * kHeight, 12);
  // The box centred in the frame spans 0.16 to 0.84 of the width, here columns 57 to 302, with two
  // pixels of slack for soft glyph edges.
  EXPECT_GE(text.left, static_cast<int>(0.16 * kWidth) - 2);
  EXPECT_LE(text.right, static_cast<int>(0.84 * kWidth) + 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kWidth * 4; x < stride; ++x) ASSERT_EQ(padded[static_cast<std::size_t>(y) * stride + x], kGrey);
  }
}

TEST(CaptionRendererTest, CaptionsOfAnyScriptDrawWithoutHarm) {
  // Covers right-to-left text, text without spaces, emoji, a 500-letter word with no place to
  // break, and a lone space.
  const std::vector<std::string> texts = {"مرحبا بالعالم", "こんにちは世界", "😀🎉", std::string(500, 'x'), " "};
  for (const auto& text : texts) {
    auto renderer = makeRenderer({{text, {0, 1}}});
    Frame frame(kWidth, kHeight, kGrey);
    renderer.render(frame.bgra.data(), kWidth, kHeight, kWidth * 4, 0.5);
    for (std::size_t i = 3; i < frame.bgra.size(); i += 4) ASSERT_EQ(frame.bgra[i], 255) << text;
  }
}

}  // namespace
}  // namespace zorb::companions
