// The GPU stand-in: triangles cover the pixels whose centres they hold,
// whatever their winding; the clear colour stays elsewhere; fragment bytes
// reach the fragment function; pipelines without their functions fail; a
// buffer presents its drawable only once it completed; the view draws on
// demand once per turn.
#include "platform/metal/metal_kit_view.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::metal {
namespace {

// The members are declared in the order they depend on each other: the loop takes the clock, the
// pool takes the loop and the device takes the pool. C++ tears them down in reverse, so nothing
// outlives what it was built from.
class MetalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fragment function turns the first fragment byte into red (255 gives 1.0) and fixes green
    // at 1 and blue at 0. With a non-zero byte, its colour differs in every channel from the clear
    // colour drawTriangle uses. The empty check keeps the index in range when no bytes were set.
    library_.addFragment("solid", [](const FragmentInput& in) {
      const float red = in.buffer0.empty() ? 0.0f : static_cast<float>(in.buffer0[0]) / 255.0f;
      return Rgba{red, 1, 0, 1};
    });
  }
  std::shared_ptr<const RenderPipelineState> pipeline(const ClipPosition (&corners)[3]) {
    // The corners are copied because the stored function captures them by value and so needs
    // nothing from the caller's array later.
    const ClipPosition a = corners[0], b = corners[1], c = corners[2];
    // Vertex ids 0, 1 and 2 give a, b and c, and id 3 would start again at a. A test that draws
    // several triangles registers this name repeatedly, so each new registration has to replace
    // the last.
    library_.addVertex("corners", [a, b, c](std::uint32_t id) { return id % 3 == 0 ? a : id % 3 == 1 ? b : c; });
    RenderPipelineDescriptor d;
    d.vertexFunction = library_.makeFunction("corners");
    d.fragmentFunction = library_.makeFunction("solid");
    auto made = device_.makeRenderPipelineState(d);
    EXPECT_TRUE(made.ok());
    // EXPECT_TRUE does not stop the test, so a failed build hands back null instead of
    // dereferencing a failed result.
    return made.ok() ? *made : nullptr;
  }
  // Draws one triangle with `byte` as fragment bytes into a fresh 8 x 8
  // drawable cleared to transparent blue.
  std::shared_ptr<Drawable> drawTriangle(const ClipPosition (&corners)[3], std::uint8_t byte) {
    auto drawable = std::make_shared<Drawable>(8, 8);
    auto buffer = device_.makeCommandQueue()->makeCommandBuffer();
    auto encoder = buffer->makeRenderCommandEncoder({drawable, Rgba{0, 0, 1, 0.5f}});
    encoder->setRenderPipelineState(pipeline(corners));
    encoder->setFragmentBytes(&byte, 1, 0);
    encoder->drawPrimitives(PrimitiveType::triangle, 0, 3);
    encoder->endEncoding();
    // Presenting is requested before the commit, yet the drawable must not count as presented
    // until the buffer has completed.
    buffer->present(drawable);
    EXPECT_FALSE(drawable->isPresented());
    buffer->commit();
    // The wait comes before the status and the pixels are looked at, so the checks see the
    // finished frame.
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), CommandBuffer::Status::completed);
    EXPECT_TRUE(drawable->isPresented());
    return drawable;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{3, loop_};
  Device device_{pool_};
  FunctionLibrary library_;
};

TEST_F(MetalDeviceTest, ATriangleColoursThePixelsItCoversInEitherWinding) {
  // Clip y points up while pixel rows count down. On 8 x 8, the centre of pixel (0, 7) is (-0.875,
  // -0.875), inside the lower left triangle, which holds x + y <= 0. Pixel (7, 0) is at (0.875,
  // 0.875), whose sum 1.75 is outside it but within the full screen triangle's x + y <= 2.
  static const ClipPosition lowerLeft[3] = {{-1, -1}, {1, -1}, {-1, 1}};
  static const ClipPosition lowerLeftReversed[3] = {{-1, -1}, {-1, 1}, {1, -1}};
  static const ClipPosition fullScreen[3] = {{-1, -1}, {3, -1}, {-1, 3}};
  const struct {
    const char* name;
    // A pointer to the whole array keeps its length of 3 in the type, which drawTriangle's
    // reference parameter requires.
    const ClipPosition (*corners)[3];
    int coveredTopRight;  // pixel (7, 0)
    int coveredBottomLeft;  // pixel (0, 7)
  } cases[] = {
      {"lower left", &lowerLeft, 0, 1},
      {"lower left, reversed", &lowerLeftReversed, 0, 1},
      {"full screen", &fullScreen, 1, 1},
  };
  for (const auto& c : cases) {
    const ui::PixelBuffer p = drawTriangle(*c.corners, 255)->pixels();
    // Pixels lie row by row, four bytes each: (7, 0) starts at byte 28 and (0, 7) at byte 224.
    auto at = [&](int x, int y) { return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4]; };
    for (auto [x, y, covered] : {std::tuple{7, 0, c.coveredTopRight}, std::tuple{0, 7, c.coveredBottomLeft}}) {
      const std::uint8_t* px = at(x, y);
      if (covered) {
        EXPECT_EQ(px[0], 255) << c.name << " red from the fragment bytes at " << x << "," << y;
        EXPECT_EQ(px[1], 255) << c.name;
        EXPECT_EQ(px[3], 255) << c.name;
      } else {
        EXPECT_EQ(px[2], 255) << c.name << " the clear colour at " << x << "," << y;
        // The clear alpha of 0.5 is 127.5 in bytes, so both 127 and 128 are accepted.
        EXPECT_NEAR(px[3], 128, 1) << c.name;
      }
    }
  }
}

TEST_F(MetalDeviceTest, APipelineNeedsBothFunctions) {
  library_.addVertex("v", [](std::uint32_t) { return ClipPosition{}; });
  RenderPipelineDescriptor d;
  d.vertexFunction = library_.makeFunction("v");
  // Looking up an unregistered name gives an empty function, and the error only appears when the
  // pipeline is built.
  d.fragmentFunction = library_.makeFunction("missing");
  EXPECT_FALSE(d.fragmentFunction);
  EXPECT_FALSE(device_.makeRenderPipelineState(d).ok());
  d.fragmentFunction = library_.makeFunction("v");  // a vertex function in the fragment stage
  EXPECT_FALSE(device_.makeRenderPipelineState(d).ok());
  d.fragmentFunction = library_.makeFunction("solid");
  EXPECT_TRUE(device_.makeRenderPipelineState(d).ok());
}

class CountingDelegate : public MetalKitViewDelegate {
 public:
  void drawableSizeWillChange(MetalKitView&, ui::Size size) override { sizes.push_back(size); }
  void drawInView(MetalKitView& view) override {
    ++frames;
    drawables.push_back(view.currentDrawable());
    // Asking twice within a frame must give the same drawable, or a delegate could draw into one
    // and present another.
    EXPECT_EQ(view.currentDrawable(), drawables.back()) << "one drawable per frame";
  }
  int frames = 0;
  std::vector<ui::Size> sizes;
  std::vector<std::shared_ptr<Drawable>> drawables;
};

TEST_F(MetalDeviceTest, TheViewDrawsOnDemandOncePerTurn) {
  auto view = std::make_shared<MetalKitView>(loop_, Device::createSystemDefaultDevice());
  EXPECT_FALSE(view->device) << "no system device unless one is set";
  auto delegate = std::make_shared<CountingDelegate>();
  view->setDelegate(delegate);
  view->enableSetNeedsDisplay = true;
  view->setDrawableSize({0, 0});
  EXPECT_TRUE(delegate->sizes.empty()) << "an unchanged size is not reported";
  EXPECT_FALSE(view->currentDrawable()) << "no drawable at size zero";
  view->setDrawableSize({4, 2});
  view->setNeedsDisplay();
  // Two requests before the loop runs merge into one frame.
  view->setNeedsDisplay();
  loop_.runUntilIdle();
  EXPECT_EQ(delegate->frames, 1);
  ASSERT_EQ(delegate->drawables.size(), 1u);
  EXPECT_EQ(delegate->drawables[0]->width(), 4);
  view->isPaused = true;
  view->setNeedsDisplay();
  loop_.runUntilIdle();
  EXPECT_EQ(delegate->frames, 1) << "a paused view draws nothing";
  view->isPaused = false;
  // A direct draw reaches the delegate without a turn of the loop. The loop has not run since the
  // view was unpaused, so this call alone accounts for the second frame.
  view->draw();
  EXPECT_EQ(delegate->frames, 2);
  // The delegate still holds the first drawable, so its address cannot have been reused and the
  // comparison is meaningful.
  EXPECT_NE(delegate->drawables[1], delegate->drawables[0]) << "each frame a fresh drawable";
}

}  // namespace
}  // namespace zorb::metal
