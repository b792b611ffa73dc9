/*
 * Draws triangles on the CPU into cairo surfaces. An encoder collects draws, each with a snapshot
 * of its pipeline and bytes, and adds them to its command buffer as one pass when it ends, so it
 * must end before the commit. The commit splits the rows into bands and posts one job for each to
 * the pool. The job that finishes last presents the drawables, marks the buffer completed and
 * wakes the waiters.
 */
#include "platform/metal/metal_device.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace zorb::metal {

namespace {

std::mutex& defaultDeviceMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Device>& defaultDevice() {
  static std::shared_ptr<Device> d;
  return d;
}

// Rounds to the nearest step: 0.5 gives 127.5 and becomes 128. Values outside 0 to 1 are clamped
// first.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Twice the signed area of (a, b, p): which side of a->b the point lies on.
float edge(float ax, float ay, float bx, float by, float px, float py) {
  // With a = (0,0), b = (4,0) and p = (0,3) this is 4*3 - 0*0 = 12; swapping a and b gives -12.
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

struct Drawable::Surface {
  cairo_surface_t* surface = nullptr;
};

Drawable::Drawable(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), surface_(std::make_unique<Surface>()) {
  surface_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
}

Drawable::~Drawable() { cairo_surface_destroy(surface_->surface); }

// Turns cairo's premultiplied pixels back into straight alpha. If the surface has no data, the
// buffer is returned as constructed.
ui::PixelBuffer Drawable::pixels() const {
  ui::PixelBuffer out(width_, height_);
  cairo_surface_flush(surface_->surface);
  const unsigned char* data = cairo_image_surface_get_data(surface_->surface);
  const int stride = cairo_image_surface_get_stride(surface_->surface);
  if (!data) return out;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
      // Adding half of alpha rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
      // Alpha 0 avoids the division, and the cap covers a channel larger than its alpha.
      auto unpremultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
      o[0] = unpremultiply((p >> 16) & 0xff);
      o[1] = unpremultiply((p >> 8) & 0xff);
      o[2] = unpremultiply(p & 0xff);
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

bool Drawable::isPresented() const {
  std::lock_guard lock(mutex_);
  return presented_;
}

void Drawable::setPresentHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  presentHandler_ = std::move(handler);
}

void Drawable::beginWriting() { cairo_surface_flush(surface_->surface); }
void Drawable::endWriting() { cairo_surface_mark_dirty(surface_->surface); }

void Drawable::fillRows(int y0, int y1, const Rgba& colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < width_; ++x) setPixel(x, y, colour);
  }
}

// Cairo stores premultiplied ARGB in native 32-bit words, so the colours are scaled by alpha
// before packing. Red 1 at alpha 0.5 becomes 0x80800000. Points outside the surface are ignored.
void Drawable::setPixel(int x, int y, const Rgba& colour) {
  unsigned char* data = cairo_image_surface_get_data(surface_->surface);
  if (!data || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const int stride = cairo_image_surface_get_stride(surface_->surface);
  const float a = std::clamp(colour.a, 0.0f, 1.0f);
  const std::uint32_t p = (static_cast<std::uint32_t>(channel(a)) << 24) |
                          (static_cast<std::uint32_t>(channel(colour.r * a)) << 16) |
                          (static_cast<std::uint32_t>(channel(colour.g * a)) << 8) | channel(colour.b * a);
  reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = p;
}

// The handler is copied under the lock but called outside it, so it may use this drawable's
// locking methods without deadlock.
void Drawable::markPresented() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    presented_ = true;
    handler = presentHandler_;
  }
  if (handler) handler();
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, std::size_t length, int index) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  fragmentBytes_[index] = std::vector<std::uint8_t>(b, b + length);
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType, std::uint32_t vertexStart, std::uint32_t vertexCount) {
  if (ended_ || !pipeline_) return;  // a draw without a pipeline draws nothing
  auto bytes = fragmentBytes_.find(0);
  // The bytes are copied into the draw, so later calls to set them affect only later draws. If
  // none were set at index 0, the fragment function sees an empty span.
  draws_.push_back(DrawCall{pipeline_, bytes == fragmentBytes_.end() ? std::vector<std::uint8_t>{} : bytes->second,
                            vertexStart, vertexCount});
}

void RenderCommandEncoder::endEncoding() {
  // A second call must not add the pass again.
  if (ended_) return;
  ended_ = true;
  std::lock_guard lock(buffer_->mutex_);
  buffer_->passes_.push_back(CommandBuffer::Pass{pass_, std::move(draws_)});
}

std::shared_ptr<RenderCommandEncoder> CommandBuffer::makeRenderCommandEncoder(const RenderPassDescriptor& pass) {
  if (!pass.texture) return nullptr;
  // The constructor is private, so `make_shared` cannot reach it. The encoder shares ownership of
  // the buffer, which must itself be held by a `shared_ptr`.
  return std::shared_ptr<RenderCommandEncoder>(new RenderCommandEncoder(shared_from_this(), pass));
}

void CommandBuffer::present(std::shared_ptr<Drawable> drawable) {
  std::lock_guard lock(mutex_);
  if (drawable) presents_.push_back(std::move(drawable));
}

CommandBuffer::Status CommandBuffer::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void CommandBuffer::waitUntilCompleted() {
  std::unique_lock lock(mutex_);
  // A buffer that was never committed returns at once, as nothing would wake the waiter.
  completed_.wait(lock, [this] { return status_ == Status::completed || status_ == Status::notEnqueued; });
}

// The status change under the lock lets only one commit through. The lock is released before the
// jobs are posted because they take it themselves to finish.
void CommandBuffer::commit() {
  {
    std::lock_guard lock(mutex_);
    if (status_ != Status::notEnqueued) return;
    status_ = Status::committed;
  }
  execute();
}

// Bands are sized by the tallest texture, up to eight of them. With no rows or no passes there is
// still one band, so the buffer completes and presents.
void CommandBuffer::execute() {
  int height = 0;
  for (const Pass& p : passes_) {
    p.descriptor.texture->beginWriting();
    height = std::max(height, p.descriptor.texture->height());
  }
  // Bands of rows, one job each; the last to end completes the buffer.
  const int bands = std::max(1, std::min(8, height));
  auto remaining = std::make_shared<std::atomic<int>>(bands);
  auto self = shared_from_this();
  for (int band = 0; band < bands; ++band) {
    // Neighbouring bands share the same boundary value, so no row is missed or done twice: a
    // height of 100 gives 0-12, 12-25 and so on to 87-100.
    const int y0 = height * band / bands;
    const int y1 = height * (band + 1) / bands;
    // `self` keeps the buffer and its passes alive until the last job ends. Vertex and fragment
    // functions may run in several jobs at once, so any state they share needs its own protection.
    pool_.post([self, y0, y1, remaining] {
      for (const Pass& pass : self->passes_) {
        Drawable& target = *pass.descriptor.texture;
        // In a texture shorter than the tallest, a band may start below the last row; the row
        // loops then do nothing.
        const int rowEnd = std::min(y1, target.height());
        target.fillRows(y0, rowEnd, pass.descriptor.clearColor);
        const auto w = static_cast<float>(target.width());
        const auto h = static_cast<float>(target.height());
        for (const DrawCall& draw : pass.draws) {
          // Vertices that do not fill a triangle are ignored: a count of 7 draws two triangles.
          for (std::uint32_t first = draw.vertexStart; first + 3 <= draw.vertexStart + draw.vertexCount; first += 3) {
            float px[3], py[3];
            for (int i = 0; i < 3; ++i) {
              const ClipPosition c = draw.pipeline->vertex(first + static_cast<std::uint32_t>(i));
              // Maps clip space to pixels: at width 200, x of -1, 0 and 1 become 0, 100 and 200.
              // The y axis is flipped, because clip space points up and rows run down.
              px[i] = (c.x + 1.0f) * 0.5f * w;
              py[i] = (1.0f - c.y) * 0.5f * h;
            }
            const float area = edge(px[0], py[0], px[1], py[1], px[2], py[2]);
            if (area == 0) continue;
            // Only columns the triangle can cover are tested, cut to the texture's width; rows are
            // limited by the band.
            const int minX = std::max(0, static_cast<int>(std::floor(std::min({px[0], px[1], px[2]}))));
            const int maxX = std::min(target.width(), static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))));
            for (int y = y0; y < rowEnd; ++y) {
              for (int x = minX; x < maxX; ++x) {
                const float cx = static_cast<float>(x) + 0.5f;
                const float cy = static_cast<float>(y) + 0.5f;
                const float e0 = edge(px[1], py[1], px[2], py[2], cx, cy);
                const float e1 = edge(px[2], py[2], px[0], py[0], cx, cy);
                const float e2 = edge(px[0], py[0], px[1], py[1], cx, cy);
                // Either winding is drawn, so the signs to expect follow the area's. Centres
                // exactly on an edge count as inside, so where two triangles share an edge the
                // later one wins.
                const bool inside = area > 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
                if (!inside) continue;
                target.setPixel(x, y, draw.pipeline->fragment(FragmentInput{cx, cy, w, h, draw.fragmentBytes}));
              }
            }
          }
        }
      }
      // `fetch_sub` returns the value before the subtraction, so 1 marks the last job. The others
      // leave here, and the steps below run once, after all pixels are written.
      if (remaining->fetch_sub(1) != 1) return;
      for (const Pass& pass : self->passes_) pass.descriptor.texture->endWriting();
      // Presented before the buffer counts as completed, so whoever waited
      // for it finds its drawables presented.
      std::vector<std::shared_ptr<Drawable>> presents;
      {
        std::lock_guard lock(self->mutex_);
        presents = self->presents_;
      }
      for (const auto& d : presents) d->markPresented();
      {
        // Changing the status under the mutex keeps a waiter from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(self->mutex_);
        self->status_ = Status::completed;
      }
      self->completed_.notify_all();
    });
  }
}

std::shared_ptr<Device> Device::createSystemDefaultDevice() {
  std::lock_guard lock(defaultDeviceMutex());
  return defaultDevice();
}

void Device::setSystemDefault(std::shared_ptr<Device> device) {
  std::lock_guard lock(defaultDeviceMutex());
  defaultDevice() = std::move(device);
}

std::shared_ptr<CommandQueue> Device::makeCommandQueue() {
  if (failsCommandQueues) return nullptr;
  return std::make_shared<CommandQueue>(pool_);
}

Result<std::shared_ptr<const RenderPipelineState>> Device::makeRenderPipelineState(const RenderPipelineDescriptor& d) {
  if (!d.vertexFunction || !d.vertexFunction->vertex) {
    return Error("metal", "the pipeline has no vertex function");
  }
  if (!d.fragmentFunction || !d.fragmentFunction->fragment) {
    return Error("metal", "the pipeline has no fragment function");
  }
  auto state = std::make_shared<RenderPipelineState>();
  // The functions are copied, so the pipeline does not depend on the descriptor or the library
  // afterwards.
  state->vertex = d.vertexFunction->vertex;
  state->fragment = d.fragmentFunction->fragment;
  state->colorPixelFormat = d.colorPixelFormat;
  return std::shared_ptr<const RenderPipelineState>(std::move(state));
}

}  // namespace zorb::metal
