/*
 * Turns elapsed time, drawable size and the dark flag into a dawn sky, computed pixel by pixel.
 * drawInView gathers those inputs for a frame, bytes() packs them, and the fragment function
 * unpacks them with read() and hands them to atmosphericScattering, so the two layouts must stay
 * in step. The pipeline finds its functions by name in a library, which therefore needs
 * registerAtmosphericShaders before create runs. The animation follows the clock measured from
 * startTime; while that is unset, frames are drawn at tick 0.
 */
#include "app/session/screens/atmospheric_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace zorb::session::screens {

namespace {

// Shifting fixes the byte order whatever the host's own is: 300, or 0x12C, is stored as 2C 01 00
// 00.
void putU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t getU32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return v;
}
void putF32(std::uint8_t* at, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  putU32(at, v);
}
float getF32(const std::uint8_t* at) {
  const std::uint32_t v = getU32(at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

struct Rgb {
  float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

}  // namespace

std::array<std::uint8_t, AtmosphericUniforms::kByteSize> AtmosphericUniforms::bytes() const {
  std::array<std::uint8_t, kByteSize> out{};
  putU32(&out[0], elapsedTicks);
  putF32(&out[8], width);
  putF32(&out[12], height);
  out[16] = isDarkMode ? 1 : 0;
  return out;
}

std::optional<AtmosphericUniforms> AtmosphericUniforms::read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kByteSize) return std::nullopt;
  return AtmosphericUniforms{getU32(&bytes[0]), getF32(&bytes[8]), getF32(&bytes[12]), bytes[16] != 0};
}

metal::Rgba atmosphericScattering(const AtmosphericUniforms& u, float x, float y) {
  // A drawable may have zero size; the floor of 1 keeps the divisions by h and scale finite.
  const float w = std::max(u.width, 1.0f);
  const float h = std::max(u.height, 1.0f);
  // Progress of the dawn, eased out: the sun climbs for five seconds.
  const float t = static_cast<float>(std::min(u.elapsedTicks, kAtmosphericMaximumTicks)) / kAtmosphericMaximumTicks;
  // Cubic ease-out: at 150 ticks t is 0.5 and dawn is already 1 - 0.125 = 0.875.
  const float dawn = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
  const float altitude = 1.0f - y / h;  // 0 at the bottom, 1 at the top

  const Rgb zenith = u.isDarkMode ? Rgb{0.02f, 0.03f, 0.10f} : Rgb{0.22f, 0.45f, 0.92f};
  const Rgb horizon = u.isDarkMode ? Rgb{0.16f, 0.12f, 0.30f} : Rgb{0.86f, 0.91f, 1.00f};
  const Rgb sunset = u.isDarkMode ? Rgb{0.55f, 0.25f, 0.35f} : Rgb{1.00f, 0.72f, 0.45f};
  // Rayleigh: the sky deepens with altitude.
  Rgb sky = mix(horizon, zenith, std::pow(std::clamp(altitude, 0.0f, 1.0f), 0.6f));
  // Mie: a warm haze low over the horizon, growing with the dawn.
  const float haze = std::pow(std::clamp(1.0f - altitude, 0.0f, 1.0f), 4.0f) * dawn;
  sky = mix(sky, sunset, haze * 0.8f);
  // The sun's glow, rising from below the horizon.
  const float sunX = 0.5f * w;
  // The sun's altitude runs from -0.1 to 0.35, so in a drawable 1000 pixels high sunY goes from
  // 1100, below the bottom edge, up to 650.
  const float sunY = (1.0f - (-0.1f + 0.45f * dawn)) * h;
  // Dividing both offsets by the shorter side keeps the glow circular in any aspect ratio.
  const float scale = std::min(w, h);
  const float dx = (x - sunX) / scale;
  const float dy = (y - sunY) / scale;
  const float glow = std::exp(-(dx * dx + dy * dy) * 9.0f) * (0.25f + 0.75f * dawn);
  sky = mix(sky, sunset, std::clamp(glow, 0.0f, 1.0f) * (u.isDarkMode ? 0.5f : 0.9f));
  return {sky.r, sky.g, sky.b, 1.0f};
}

void registerAtmosphericShaders(metal::FunctionLibrary& library) {
  // One triangle covering the whole drawable.
  library.addVertex(kAtmosphericVertexFunction, [](std::uint32_t id) {
    // Clip space shows -1 to 1 on both axes; the long edge from (3, -1) to (-1, 3) passes through
    // (1, 1), so the triangle covers that square exactly to its corner.
    static const metal::ClipPosition corners[3] = {{-1, -1}, {3, -1}, {-1, 3}};
    return corners[id % 3];
  });
  library.addFragment(kAtmosphericFragmentFunction, [](const metal::FragmentInput& in) {
    auto uniforms = AtmosphericUniforms::read(in.buffer0);
    if (!uniforms) return metal::Rgba{0, 0, 0, 0};
    return atmosphericScattering(*uniforms, in.x, in.y);
  });
}

std::shared_ptr<AtmosphericRenderer> AtmosphericRenderer::create(metal::MetalKitView& view, const runtime::Clock& clock,
                                                                 const Log& log, metal::FunctionLibrary& library) {
  std::shared_ptr<AtmosphericRenderer> r(new AtmosphericRenderer(clock));
  r->startTime.reset();
  r->isDarkMode = false;
  if (!view.device) return nullptr;
  r->device = view.device;
  r->commandQueue = r->device->makeCommandQueue();
  if (!r->commandQueue) return nullptr;
  metal::RenderPipelineDescriptor descriptor;
  descriptor.vertexFunction = library.makeFunction(kAtmosphericVertexFunction);
  descriptor.fragmentFunction = library.makeFunction(kAtmosphericFragmentFunction);
  descriptor.colorPixelFormat = view.colorPixelFormat;
  descriptor.blendingEnabled = true;
  auto pipeline = r->device->makeRenderPipelineState(descriptor);
  if (!pipeline.ok()) {
    if (log) log("Failed to create pipeline state: " + pipeline.error().describe(), foundation::LogLevel::error);
    return nullptr;
  }
  r->pipelineState = *pipeline;
  return r;
}

std::uint32_t AtmosphericRenderer::elapsedTicks() const {
  if (!startTime) return 0;
  const double seconds = std::chrono::duration<double>(clock_.now() - *startTime).count();
  const double ticks = std::trunc(seconds * 60);
  // Both bounds are tested on the double, because casting a negative or too large value to an
  // unsigned integer is undefined. After 1.99 s the result is 119, from 119.4.
  if (ticks < 0) return 0;
  if (ticks > kAtmosphericMaximumTicks) return kAtmosphericMaximumTicks;
  return static_cast<std::uint32_t>(ticks);
}

void AtmosphericRenderer::drawInView(metal::MetalKitView& view) {
  auto drawable = view.currentDrawable();
  // Every early return comes before the commit, so a skipped frame leaves lastCommandBuffer and
  // lastUniforms describing the previous drawn one.
  if (!drawable) return;
  auto buffer = commandQueue->makeCommandBuffer();
  if (!buffer) return;
  auto pass = view.currentRenderPassDescriptor();
  if (!pass) return;
  auto encoder = buffer->makeRenderCommandEncoder(*pass);
  if (!encoder) return;
  const ui::Size size = view.drawableSize();
  AtmosphericUniforms uniforms{elapsedTicks(), static_cast<float>(size.width), static_cast<float>(size.height),
                               isDarkMode};
  const auto bytes = uniforms.bytes();
  encoder->setRenderPipelineState(pipelineState);
  encoder->setFragmentBytes(bytes.data(), bytes.size(), 0);
  encoder->drawPrimitives(metal::PrimitiveType::triangle, 0, 3);
  encoder->endEncoding();
  // Presentation must be scheduled before commit, after which the buffer accepts no further
  // commands.
  buffer->present(drawable);
  buffer->commit();
  lastCommandBuffer = buffer;
  lastUniforms = uniforms;
}

}  // namespace zorb::session::screens
