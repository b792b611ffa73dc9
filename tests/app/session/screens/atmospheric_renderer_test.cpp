// The atmospheric background: ticks on the clock, the uniform record's
// bytes, the renderer that cannot be made (no device, no queue, a missing
// function: logged once per frame request), frames drawn on the CPU
// stand-in, the appearance following the update step, and pictures at a
// few ticks.
#include "app/session/screens/atmospheric_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"

#ifndef ZORB_RENDER_DIR
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::session::screens {
namespace {

using namespace std::chrono_literals;

// Every test gets a fresh set of these members, so removing a shader function or making the device
// fail in one test can't reach the next. Time comes from clock_ and stands still until a test
// advances it, which lets tick counts be compared exactly. Frames complete in the background, so
// pixels may be read only after finish().
class AtmosphericTest : public ::testing::Test {
 protected:
  void SetUp() override { registerAtmosphericShaders(library_); }

  // Without withDevice the view carries a null device, the case in which no renderer can be made.
  std::shared_ptr<metal::MetalKitView> makeView(bool withDevice, ui::Size size) {
    auto view = std::make_shared<metal::MetalKitView>(loop_, withDevice ? device_ : nullptr);
    // The clear is fully transparent, so a pixel the sky did not paint fails the check that every
    // alpha is 255.
    view->clearColor = metal::Rgba{0, 0, 0, 0};
    view->setDrawableSize(size);
    return view;
  }
  // The result is null when the view has no device, the device gives no command queue or a shader
  // function is missing; callers test it before use.
  std::shared_ptr<AtmosphericRenderer> makeRenderer(metal::MetalKitView& view) {
    return AtmosphericRenderer::create(view, clock_, log_, library_);
  }
  // Waits for the frame and for its presentation on the main loop.
  void finish(AtmosphericRenderer& renderer) {
    // A failed ASSERT leaves only this helper; the calling test runs on after it.
    ASSERT_TRUE(renderer.lastCommandBuffer);
    // The order matters: presentation is work for the main loop once the frame is complete, so
    // running the loop first could find nothing to do and leave presentedDrawable() stale.
    renderer.lastCommandBuffer->waitUntilCompleted();
    loop_.runUntilIdle();
  }

  // The declaration order is a build order: loop_ takes clock_, pool_ takes loop_ and device_
  // takes pool_. Destruction runs the other way, so each is gone before what it refers to.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{2, loop_};
  std::shared_ptr<metal::Device> device_ = std::make_shared<metal::Device>(pool_);
  metal::FunctionLibrary library_;
  std::vector<std::pair<std::string, foundation::LogLevel>> logged_;
  AtmosphericRenderer::Log log_ = [this](const std::string& line, foundation::LogLevel level) {
    logged_.emplace_back(line, level);
  };
};

// The count is the whole number of sixtieths since the start, held to 0..300. 16 ms is 0.96 of a
// tick and gives 0, 17 ms is 1.02 and gives 1, and 10 s would be 600 but stays at 300.
TEST_F(AtmosphericTest, TicksRiseSixtyASecondAndHoldBetweenZeroAndThreeHundred) {
  auto view = makeView(true, {10, 10});
  auto renderer = makeRenderer(*view);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->elapsedTicks(), 0u) << "no start time";
  static const struct {
    runtime::Clock::Duration sinceStart;
    std::uint32_t ticks;
  } cases[] = {
      {0ms, 0}, {16ms, 0}, {17ms, 1}, {1s, 60}, {2500ms, 150}, {5s, 300}, {10s, 300}, {-1s, 0},
  };
  for (const auto& c : cases) {
    // Moving the start instead of the clock keeps the cases independent; -1 s puts the start in
    // the future, which must read as 0 and not wrap around as an unsigned value.
    renderer->startTime = clock_.now() - c.sinceStart;
    EXPECT_EQ(renderer->elapsedTicks(), c.ticks) << std::chrono::duration<double>(c.sinceStart).count() << " s";
  }
  renderer->startTime = clock_.now();
  clock_.advance(2500ms);
  EXPECT_EQ(renderer->elapsedTicks(), 150u) << "the clock moves the count";
}

// The layout is ticks at byte 0, width at 8, height at 12 and the dark flag at 16; the bytes
// between and after are padding and must be zero.
TEST_F(AtmosphericTest, TheUniformRecordIsTwentyFourLittleEndianBytes) {
  const AtmosphericUniforms u{150, 1170, 2532, true};
  const auto bytes = u.bytes();
  EXPECT_EQ(bytes.size(), 24u);
  // 150 fits in one byte, so finding it at index 0 with zeros in the next three proves the low
  // byte comes first.
  EXPECT_EQ(bytes[0], 150);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  float width = 0, height = 0;
  std::memcpy(&width, &bytes[8], 4);
  std::memcpy(&height, &bytes[12], 4);
  EXPECT_EQ(width, 1170.0f);
  EXPECT_EQ(height, 2532.0f);
  EXPECT_EQ(bytes[16], 1);
  for (int padding : {4, 5, 6, 7, 17, 18, 19, 20, 21, 22, 23}) EXPECT_EQ(bytes[padding], 0) << padding;
  EXPECT_EQ(AtmosphericUniforms::read(bytes), u);
  // One byte short of the record must be refused, not read in part.
  EXPECT_FALSE(AtmosphericUniforms::read(std::span<const std::uint8_t>(bytes.data(), 23)));
}

TEST_F(AtmosphericTest, AFrameCarriesTheDrawableSizeAndPaintsTheSky) {
  auto view = makeView(true, {1170, 2532});
  auto renderer = makeRenderer(*view);
  ASSERT_TRUE(renderer);
  renderer->startTime = clock_.now() - 2500ms;
  view->setDelegate(renderer);
  view->draw();
  ASSERT_TRUE(renderer->lastUniforms);
  // The uniforms are recorded during draw(), so they can be checked before the frame has
  // completed.
  EXPECT_EQ(*renderer->lastUniforms, (AtmosphericUniforms{150, 1170.0f, 2532.0f, false}));
  finish(*renderer);
  auto shown = view->presentedDrawable();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(view->image().has_value()) << "the view shows the presented frame";

  // A small frame, light then dark: every pixel covered and opaque; the top
  // of the light sky bluer than its bottom; the dark sky darker.
  auto brightness = [](const ui::PixelBuffer& p, int x, int y) {
    // Rows follow each other with four bytes a pixel: (30, 10) in a 60 wide frame starts at byte
    // (10 * 60 + 30) * 4 = 2520.
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return px[0] + px[1] + px[2];
  };
  ui::PixelBuffer light, dark;
  for (bool isDark : {false, true}) {
    auto small = makeView(true, {60, 120});
    // The renderer made for the large view also serves these small ones; the flag has to be set
    // before draw() to count for that frame.
    renderer->isDarkMode = isDark;
    small->setDelegate(renderer);
    small->draw();
    finish(*renderer);
    (isDark ? dark : light) = small->presentedDrawable()->pixels();
  }
  for (std::size_t i = 3; i < light.rgba.size(); i += 4) ASSERT_EQ(light.rgba[i], 255) << "pixel " << i / 4;
  const std::uint8_t* top = &light.rgba[(0 * 60 + 2) * 4];
  const std::uint8_t* bottom = &light.rgba[(119 * 60 + 2) * 4];
  // Blue minus red measures the tint, so a merely brighter row does not pass as a bluer one.
  EXPECT_GT(top[2] - top[0], bottom[2] - bottom[0]);
  EXPECT_LT(brightness(dark, 30, 10), brightness(light, 30, 10));
}

TEST_F(AtmosphericTest, NoDeviceOrNoQueueDrawsNothingAndLogsNothing) {
  auto view = makeView(false, {40, 40});
  EXPECT_FALSE(makeRenderer(*view));
  device_->failsCommandQueues = true;
  auto withDevice = makeView(true, {40, 40});
  EXPECT_FALSE(makeRenderer(*withDevice));
  device_->failsCommandQueues = false;

  // The coordinator makes its renderer on demand when a frame is requested, so a view without a
  // device goes through a failed attempt here, and that attempt must stay silent.
  auto coordinator = std::make_shared<AtmosphericViewCoordinator>(false, AtmosphericViewServices{&loop_, &clock_, log_, &library_});
  view->setDelegate(coordinator);
  view->draw();
  view->draw();
  loop_.runUntilIdle();
  EXPECT_FALSE(coordinator->metalRenderer);
  EXPECT_FALSE(view->image());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(AtmosphericTest, AMissingFunctionIsLoggedAtEveryFrameUntilTheRendererCanBeMade) {
  library_.remove(kAtmosphericFragmentFunction);
  auto view = makeView(true, {20, 20});
  auto coordinator = std::make_shared<AtmosphericViewCoordinator>(true, AtmosphericViewServices{&loop_, &clock_, log_, &library_});
  view->setDelegate(coordinator);
  view->draw();
  view->draw();
  ASSERT_EQ(logged_.size(), 2u) << "one line per frame request";
  for (const auto& [line, level] : logged_) {
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the line is left open.
    EXPECT_EQ(line.rfind("Failed to create pipeline state: ", 0), 0u) << line;
    EXPECT_EQ(level, foundation::LogLevel::error);
  }
  EXPECT_FALSE(coordinator->metalRenderer);

  // Registering again puts the removed function back, and the next frame request succeeds without
  // a new coordinator: a failure is not remembered.
  registerAtmosphericShaders(library_);
  view->draw();
  ASSERT_TRUE(coordinator->metalRenderer);
  EXPECT_TRUE(coordinator->metalRenderer->isDarkMode) << "the dark flag of the view it was made for";
  EXPECT_FALSE(coordinator->metalRenderer->startTime) << "the start time waits for the update step";
  EXPECT_EQ(logged_.size(), 2u);
  finish(*coordinator->metalRenderer);
}

TEST_F(AtmosphericTest, TheUpdateStepCarriesTheStartTimeAndTheAppearance) {
  // The default device is shared by the whole process, so the earlier one is kept for the last
  // line to put back.
  auto previous = metal::Device::createSystemDefaultDevice();
  metal::Device::setSystemDefault(device_);
  {
    // The app runs on the fixture's loop, the one that presents frames. The inner block ends its
    // life, and that of its views, before the default device changes back.
    ui::TestApp app({.screen = {60, 100}, .safeArea = {}, .loop = &loop_});
    const auto start = clock_.now();
    app.setRoot(AtmosphericView(start, {&loop_, &clock_, log_, &library_}));
    app.advance(0.1);
    auto* view = static_cast<metal::MetalKitView*>(app.find(ui::byType("MetalKitView")));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->drawableSize(), (ui::Size{60, 100})) << "the drawable follows the view's size";
    EXPECT_TRUE(view->enableSetNeedsDisplay);
    EXPECT_FALSE(view->framebufferOnly);

    ui::TraitCollection traits = app.window().windowTraits();
    traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    app.window().setWindowTraits(traits);
    app.advance(0.1);
    // Drawing takes real time while the app's clock is virtual, so each round sleeps 1 ms for the
    // workers and then advances the app to let a finished frame be presented. The limit of 200
    // rounds turns a frame that never comes into a failure, not a hang.
    for (int i = 0; i < 200 && !view->image(); ++i) {
      std::this_thread::sleep_for(1ms);
      app.advance(0.01);
    }
    EXPECT_TRUE(view->image()) << "a frame is shown";
    EXPECT_TRUE(logged_.empty());
    auto coordinator = std::dynamic_pointer_cast<AtmosphericViewCoordinator>(view->delegate());
    ASSERT_TRUE(coordinator && coordinator->metalRenderer);
    EXPECT_TRUE(coordinator->metalRenderer->isDarkMode) << "dark after the update step";
    EXPECT_EQ(coordinator->metalRenderer->startTime, start);
  }
  metal::Device::setSystemDefault(previous);
}

// The sky at a few ticks, light and dark, under the build folder's
// renders/atmospheric.
TEST_F(AtmosphericTest, Pictures) {
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "atmospheric";
  std::filesystem::create_directories(dir);
  auto view = makeView(true, {195, 422});
  auto renderer = makeRenderer(*view);
  ASSERT_TRUE(renderer);
  view->setDelegate(renderer);
  for (bool dark : {false, true}) {
    for (int ticks : {0, 150, 300}) {
      renderer->isDarkMode = dark;
      // These ticks give whole milliseconds (150 * 1000 / 60 = 2500), so the count checked below
      // is exact. A value such as 100 would be cut to 1666 ms and read back as 99.
      renderer->startTime = clock_.now() - std::chrono::milliseconds(ticks * 1000 / 60);
      view->draw();
      finish(*renderer);
      EXPECT_EQ(renderer->lastUniforms->elapsedTicks, static_cast<std::uint32_t>(ticks));
      auto written = ui::writePngFile(view->presentedDrawable()->pixels(),
                                      dir / ((dark ? "dark_" : "light_") + std::to_string(ticks) + ".png"));
      ASSERT_TRUE(written.ok()) << written.error().describe();
    }
  }
}

}  // namespace
}  // namespace zorb::session::screens
