/*
 * Gives a delegate one drawable per frame and later shows the presented one as the view's image.
 * draw() brackets the delegate's work, so calls made within a frame share current_. Work posted to
 * the loop carries a weak reference to alive_, which expires with the view, and checks it before
 * touching members.
 */
#include "platform/metal/metal_kit_view.h"

#include <cmath>

namespace zorb::metal {

MetalKitView::MetalKitView(runtime::MainLoop& loop, std::shared_ptr<Device> d) : device(std::move(d)), loop_(loop) {}

void MetalKitView::setDrawableSize(ui::Size size) {
  if (size == drawableSize_) return;
  drawableSize_ = size;
  if (auto delegate = delegate_.lock()) delegate->drawableSizeWillChange(*this, size);
  setNeedsDisplay();
}

std::shared_ptr<Drawable> MetalKitView::currentDrawable() {
  if (!current_) {
    // Sizes round to whole pixels: a width of 100.5 becomes 101, while 0.4 becomes 0 and gives no
    // drawable.
    const int width = static_cast<int>(std::lround(drawableSize_.width));
    const int height = static_cast<int>(std::lround(drawableSize_.height));
    if (width <= 0 || height <= 0) return nullptr;
    current_ = std::make_shared<Drawable>(width, height);
    std::weak_ptr<bool> alive = alive_;
    // The handler is stored in the drawable, so a strong reference here would form a cycle and
    // leak it.
    std::weak_ptr<Drawable> drawable = current_;
    auto* self = this;
    current_->setPresentHandler([&loop = loop_, alive, drawable, self] {
      loop.post([alive, drawable, self] {
        auto d = drawable.lock();
        if (alive.expired() || !d) return;
        self->presented_ = d;
        self->setImage(ui::Image::fromPixels(d->pixels()));
      });
    });
  }
  return current_;
}

std::optional<RenderPassDescriptor> MetalKitView::currentRenderPassDescriptor() {
  auto drawable = currentDrawable();
  if (!drawable) return std::nullopt;
  return RenderPassDescriptor{drawable, clearColor};
}

void MetalKitView::draw() {
  current_.reset();
  if (auto delegate = delegate_.lock()) delegate->drawInView(*this);
  current_.reset();
}

void MetalKitView::setNeedsDisplay() {
  if (!enableSetNeedsDisplay || isPaused || drawScheduled_) return;
  drawScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  loop_.post([alive, this] {
    if (alive.expired()) return;
    // Cleared before drawing, so that a request the delegate makes during this frame schedules
    // another one.
    drawScheduled_ = false;
    draw();
  });
}

void MetalKitView::layoutSubviews() {
  ui::View::layoutSubviews();
  if (autoResizeDrawable) setDrawableSize(bounds().size);
}

}  // namespace zorb::metal
