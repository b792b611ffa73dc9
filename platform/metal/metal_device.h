// The Metal stand-in: a device, its command queues and buffers, render
// pipelines built from the functions of a FunctionLibrary, render passes
// into a drawable that is a cairo image surface, inline fragment bytes and
// triangle draws. A committed buffer runs its passes on the device's
// background pool: each pass clears its drawable, then every triangle is
// rasterised and its pixels coloured by the fragment function, rows spread
// over the pool's threads. Blending uses the default factors (source one,
// destination zero), so a fragment's colour replaces the pixel.
//
// Threading: encode and commit from one thread (the main loop); a committed
// buffer completes on the pool, then presents its drawables. Ownership:
// everything is shared; the pool must outlive the device's buffers.
//
//   auto queue = device->makeCommandQueue();
//   auto buffer = queue->makeCommandBuffer();
//   auto encoder = buffer->makeRenderCommandEncoder(pass);
//   encoder->setRenderPipelineState(pipeline);
//   encoder->setFragmentBytes(&uniforms, sizeof uniforms, 0);
//   encoder->drawPrimitives(PrimitiveType::triangle, 0, 3);
//   encoder->endEncoding();
//   buffer->present(drawable);
//   buffer->commit();
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/metal/function_library.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::metal {

enum class PixelFormat { bgra8Unorm };
enum class PrimitiveType { triangle };

// A drawable's texture: a cairo ARGB32 image surface.
class Drawable {
 public:
  Drawable(int width, int height);
  ~Drawable();
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels in straight RGBA; safe once the drawing buffer completed.
  ui::PixelBuffer pixels() const;
  bool isPresented() const;

  // Called (on the pool) when a buffer that presents it completes.
  void setPresentHandler(std::function<void()> handler);

  // Used by the command buffer: rows [y0, y1) cleared to `colour`; one
  // pixel set (straight alpha, replacing it); the pixels made current after
  // a pass wrote them directly; presentation.
  void fillRows(int y0, int y1, const Rgba& colour);
  void setPixel(int x, int y, const Rgba& colour);
  void beginWriting();
  void endWriting();
  void markPresented();

 private:
  struct Surface;
  int width_;
  int height_;
  std::unique_ptr<Surface> surface_;
  mutable std::mutex mutex_;
  bool presented_ = false;
  std::function<void()> presentHandler_;
};

struct RenderPassDescriptor {
  std::shared_ptr<Drawable> texture;  // colour attachment 0
  Rgba clearColor;                    // load action: clear
};

struct RenderPipelineDescriptor {
  std::optional<ShaderFunction> vertexFunction;
  std::optional<ShaderFunction> fragmentFunction;
  PixelFormat colorPixelFormat = PixelFormat::bgra8Unorm;
  bool blendingEnabled = false;
};

struct RenderPipelineState {
  VertexFunction vertex;
  FragmentFunction fragment;
  PixelFormat colorPixelFormat = PixelFormat::bgra8Unorm;
};

struct DrawCall {
  std::shared_ptr<const RenderPipelineState> pipeline;
  std::vector<std::uint8_t> fragmentBytes;
  std::uint32_t vertexStart = 0;
  std::uint32_t vertexCount = 0;
};

class CommandBuffer;

class RenderCommandEncoder {
 public:
  void setRenderPipelineState(std::shared_ptr<const RenderPipelineState> state) { pipeline_ = std::move(state); }
  // Copies `length` bytes; only index 0 is read by the fragment stage.
  void setFragmentBytes(const void* bytes, std::size_t length, int index);
  void drawPrimitives(PrimitiveType type, std::uint32_t vertexStart, std::uint32_t vertexCount);
  void endEncoding();

 private:
  friend class CommandBuffer;
  explicit RenderCommandEncoder(std::shared_ptr<CommandBuffer> buffer, RenderPassDescriptor pass)
      : buffer_(std::move(buffer)), pass_(std::move(pass)) {}
  std::shared_ptr<CommandBuffer> buffer_;
  RenderPassDescriptor pass_;
  std::shared_ptr<const RenderPipelineState> pipeline_;
  std::map<int, std::vector<std::uint8_t>> fragmentBytes_;
  std::vector<DrawCall> draws_;
  bool ended_ = false;
};

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
 public:
  enum class Status { notEnqueued, committed, completed };

  explicit CommandBuffer(runtime::Executor& pool) : pool_(pool) {}

  // Nothing when the pass has no texture.
  std::shared_ptr<RenderCommandEncoder> makeRenderCommandEncoder(const RenderPassDescriptor& pass);
  void present(std::shared_ptr<Drawable> drawable);
  // Runs the encoded passes on the pool; returns at once. A second commit
  // does nothing.
  void commit();
  void waitUntilCompleted();
  Status status() const;

 private:
  friend class RenderCommandEncoder;
  struct Pass {
    RenderPassDescriptor descriptor;
    std::vector<DrawCall> draws;
  };
  void execute();

  runtime::Executor& pool_;
  std::vector<Pass> passes_;
  std::vector<std::shared_ptr<Drawable>> presents_;
  mutable std::mutex mutex_;
  std::condition_variable completed_;
  Status status_ = Status::notEnqueued;
};

class CommandQueue {
 public:
  explicit CommandQueue(runtime::Executor& pool) : pool_(pool) {}
  std::shared_ptr<CommandBuffer> makeCommandBuffer() { return std::make_shared<CommandBuffer>(pool_); }

 private:
  runtime::Executor& pool_;
};

class Device {
 public:
  // A device whose draws run on `pool`.
  explicit Device(runtime::Executor& pool) : pool_(pool) {}

  // The system's default device: the one given to `setSystemDefault`, or
  // none (no GPU).
  static std::shared_ptr<Device> createSystemDefaultDevice();
  static void setSystemDefault(std::shared_ptr<Device> device);

  // Nothing when queues cannot be made (`failsCommandQueues`).
  std::shared_ptr<CommandQueue> makeCommandQueue();
  // Fails when a function is missing or of the wrong stage.
  Result<std::shared_ptr<const RenderPipelineState>> makeRenderPipelineState(const RenderPipelineDescriptor& d);

  bool failsCommandQueues = false;

 private:
  runtime::Executor& pool_;
};

}  // namespace zorb::metal
