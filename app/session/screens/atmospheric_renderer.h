// AtmosphericRenderer: draws the animated atmospheric background, one
// three-vertex draw per frame coloured by the fragment function
// "atmosphericScattering", fed with AtmosphericUniforms: the elapsed ticks
// (60 a second from the start time, held between 0 and 300), the drawable
// size in pixels and the dark flag, as 24 inline bytes at fragment index 0.
//
// `registerAtmosphericShaders` adds the app's two functions ("vertexShader"
// and "atmosphericScattering") to a function library; the app does it once
// at start-up for the default library.
//
// Lives on the main loop; frames are drawn on the device's pool and never
// waited for.
//
//   auto renderer = AtmosphericRenderer::create(view, clock, log);
//   if (renderer) { renderer->startTime = clock.now(); renderer->drawInView(view); }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/log_level.h"
#include "platform/metal/function_library.h"
#include "platform/metal/metal_kit_view.h"
#include "platform/runtime/clock.h"

namespace zorb::session::screens {

inline constexpr const char* kAtmosphericVertexFunction = "vertexShader";
inline constexpr const char* kAtmosphericFragmentFunction = "atmosphericScattering";
inline constexpr std::uint32_t kAtmosphericMaximumTicks = 300;

struct AtmosphericUniforms {
  std::uint32_t elapsedTicks = 0;
  float width = 0;
  float height = 0;
  bool isDarkMode = false;

  static constexpr std::size_t kByteSize = 24;
  // Little-endian: ticks at 0, width at 8, height at 12, the flag at 16;
  // the rest is padding (zero).
  std::array<std::uint8_t, kByteSize> bytes() const;
  // Nothing when fewer than 24 bytes are given.
  static std::optional<AtmosphericUniforms> read(std::span<const std::uint8_t> bytes);
  friend bool operator==(const AtmosphericUniforms&, const AtmosphericUniforms&) = default;
};

void registerAtmosphericShaders(metal::FunctionLibrary& library);

// The sky's colour at a pixel centre (straight alpha): the fragment
// function's work.
metal::Rgba atmosphericScattering(const AtmosphericUniforms& uniforms, float x, float y);

class AtmosphericRenderer : public metal::MetalKitViewDelegate {
 public:
  using Log = std::function<void(const std::string& line, foundation::LogLevel level)>;

  // Nothing when the view has no device or no queue can be made, or the
  // pipeline cannot be built ("Failed to create pipeline state: ..." is
  // logged at the error level).
  static std::shared_ptr<AtmosphericRenderer> create(metal::MetalKitView& view, const runtime::Clock& clock,
                                                     const Log& log,
                                                     metal::FunctionLibrary& library = metal::FunctionLibrary::defaultLibrary());

  std::shared_ptr<metal::Device> device;
  std::shared_ptr<metal::CommandQueue> commandQueue;
  std::shared_ptr<const metal::RenderPipelineState> pipelineState;
  std::optional<runtime::Clock::TimePoint> startTime;
  bool isDarkMode = false;

  // 60 a second since `startTime` (truncated), held to 0...300; 0 without one.
  std::uint32_t elapsedTicks() const;

  void drawableSizeWillChange(metal::MetalKitView&, ui::Size) override {}
  // One frame; a missing drawable, buffer, pass or encoder skips it.
  void drawInView(metal::MetalKitView& view) override;

  // The buffer of the last frame drawn.
  std::shared_ptr<metal::CommandBuffer> lastCommandBuffer;
  // The uniforms of the last frame drawn.
  std::optional<AtmosphericUniforms> lastUniforms;

 private:
  explicit AtmosphericRenderer(const runtime::Clock& clock) : clock_(clock) {}
  const runtime::Clock& clock_;
};

}  // namespace zorb::session::screens
