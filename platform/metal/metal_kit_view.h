// MetalKitView: the MetalKit view stand-in. It holds a device (absent when
// the system has none), a drawable size (following its bounds while
// `autoResizeDrawable` is on), a clear colour and a delegate that draws each
// frame. `draw()` asks the delegate for one frame; the drawable it presents
// is shown by the view (an image view) once the frame is done, on the main
// loop. In the on-demand mode a change of the drawable size asks for a frame.
//
// Lives on the main loop; the delegate is held weakly.
//
//   auto view = std::make_shared<MetalKitView>(loop, Device::createSystemDefaultDevice());
//   view->setDelegate(renderer);
//   view->draw();
#pragma once

#include <memory>
#include <optional>

#include "platform/metal/metal_device.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/image_view.h"

namespace zorb::metal {

class MetalKitView;

class MetalKitViewDelegate {
 public:
  virtual ~MetalKitViewDelegate() = default;
  virtual void drawableSizeWillChange(MetalKitView& view, ui::Size size) = 0;
  virtual void drawInView(MetalKitView& view) = 0;
};

class MetalKitView : public ui::ImageView {
 public:
  MetalKitView(runtime::MainLoop& loop, std::shared_ptr<Device> device);
  std::string className() const override { return "MetalKitView"; }

  std::shared_ptr<Device> device;
  int preferredFramesPerSecond = 60;
  bool enableSetNeedsDisplay = false;
  bool framebufferOnly = true;
  bool isPaused = false;
  bool autoResizeDrawable = true;
  Rgba clearColor{0, 0, 0, 1};
  PixelFormat colorPixelFormat = PixelFormat::bgra8Unorm;

  void setDelegate(std::weak_ptr<MetalKitViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MetalKitViewDelegate> delegate() const { return delegate_.lock(); }
  ui::Size drawableSize() const { return drawableSize_; }
  void setDrawableSize(ui::Size size);

  // The frame's drawable (made on first use in a frame); nothing while the
  // drawable size is empty.
  std::shared_ptr<Drawable> currentDrawable();
  // A pass clearing the current drawable to `clearColor`; nothing without one.
  std::optional<RenderPassDescriptor> currentRenderPassDescriptor();

  // One frame: the delegate draws into a fresh drawable.
  void draw();
  // With `enableSetNeedsDisplay` on (and not paused): one frame on the next
  // turn of the main loop, however often it is asked for meanwhile.
  void setNeedsDisplay();
  // The last drawable presented, once its frame completed.
  std::shared_ptr<Drawable> presentedDrawable() const { return presented_; }

  void layoutSubviews() override;

 private:
  runtime::MainLoop& loop_;
  std::weak_ptr<MetalKitViewDelegate> delegate_;
  ui::Size drawableSize_;
  std::shared_ptr<Drawable> current_;
  std::shared_ptr<Drawable> presented_;
  bool drawScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::metal
