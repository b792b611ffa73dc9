#include "app/ui/control_menu_modifier.h"

#include <memory>

#include "app/ui/control_menu_host_view_controller.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Rect frameInWindow(const ui::View& view) {
  const ui::Window* w = view.window();
  if (!w) return ui::Rect::zero();
  ui::Rect r = view.convert(view.bounds(), w);
  if (view.traitCollection().layoutDirection == ui::LayoutDirection::rightToLeft) {
    r.origin.x = w->bounds().width() - r.origin.x - r.width();
  }
  return r;
}

namespace {

using FrameGetter = std::function<ui::Rect()>;

// The invisible view behind the source whose frame stands for the source's.
ui::Node windowFrameReader(std::function<void(FrameGetter)> handler) {
  auto getterFor = [](ui::View& v) -> FrameGetter {
    std::weak_ptr<ui::View> weak = v.sharedSelf();
    return [weak] {
      auto view = weak.lock();
      return view ? frameInWindow(*view) : ui::Rect::zero();
    };
  };
  return Hosted(
             [] {
               auto proxy = std::make_shared<ui::View>();
               proxy->setUserInteractionEnabled(false);
               return proxy;
             },
             [handler, getterFor](ui::View& v) { handler(getterFor(v)); })
      .allowsHitTesting(false);
}

ui::Animation anchorAnimationCurve(bool presented) {
  return presented ? ui::Animation::easeIn(0.15) : ui::Animation::spring(0.3, 0.7);
}

}  // namespace

ui::Node controlMenu(ui::Node source, ui::Binding<bool> isPresented, ControlMenu::EdgePreference edgePreference,
                     ControlMenu::Blur blurStyle, ControlMenu::AnchorAnimation anchorAnimation,
                     std::function<ui::Node()> content) {
  return Component([=](ui::BuildContext& ctx) {
    // Holds the first frame getter for the component's lifetime.
    auto getAnchorRect = ctx.state<std::shared_ptr<FrameGetter>>(std::make_shared<FrameGetter>());
    const bool presented = isPresented.get();
    const ui::UserInterfaceStyle scheme = ctx.traits().userInterfaceStyle;
    auto holder = getAnchorRect.get();
    const std::shared_ptr<ControlMenuHost> host = ctx.environment(ControlMenuEnvironment::controlMenuHost());

    auto present = [=] {
      ui::Rect anchor = *holder ? (*holder)() : ui::Rect::zero();
      if (host) host->present(edgePreference, blurStyle, scheme, [isPresented] { isPresented.set(false); }, content, anchor);
    };

    const auto look = ControlMenu::sourceAppearance(anchorAnimation, presented);
    ui::Node shown = source.environment(ControlMenuEnvironment::isControlMenuPresenting(), presented);
    if (anchorAnimation.kind != ControlMenu::AnchorAnimation::Kind::none) {
      shown = shown.scaleEffect(look.scale)
                  .blur(look.blur)
                  .opacity(look.opacity)
                  .offset(look.offset.width, look.offset.height)
                  .animation(anchorAnimationCurve(presented));
    }
    std::weak_ptr<FrameGetter> weakHolder = holder;
    return shown
        .background(windowFrameReader([weakHolder](FrameGetter getter) {
          // The first getter stays; later updates hand over the same view.
          if (auto h = weakHolder.lock(); h && !*h) *h = std::move(getter);
        }))
        .onChange(presented,
                  std::function<void(const bool&, const bool&)>([present, host](const bool&, const bool& now) {
                    if (now) {
                      present();
                    } else if (auto overlay = host ? host->hostViewController.lock() : nullptr) {
                      overlay->dismissFromOwner();
                    }
                  }))
        .onChange(scheme, std::function<void(const ui::UserInterfaceStyle&, const ui::UserInterfaceStyle&)>(
                              [present, presented](const auto&, const auto&) {
                                if (presented) present();
                              }));
  });
}

}  // namespace zorb::appui
