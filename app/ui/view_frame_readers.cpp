/*
 * Measures a view through a hidden, clear geometry reader laid behind it, which takes the view's
 * size without affecting it. readFrame and readContentSize hand the measured value up as a
 * preference to an observer on the combined node. instantSizeReader uses no preference: it
 * compares with the last size it kept and posts the callback to the window's timeline.
 */
#include "app/ui/view_frame_readers.h"

#include <memory>
#include <optional>

#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

const ui::PreferenceKey<ui::Rect>& contentFrameReaderPreferenceKey() {
  // A static inside the function is built on the first call and gives publisher and observer the
  // same key object.
  static const ui::PreferenceKey<ui::Rect> key{"ContentFrameReaderPreferenceKey", ui::Rect{}};
  return key;
}

const ui::PreferenceKey<ui::Size>& contentSizeReaderPreferenceKey() {
  static const ui::PreferenceKey<ui::Size> key{"ContentSizeReaderPreferenceKey", ui::Size{}};
  return key;
}

ui::Node readFrame(ui::Node content, ui::CoordinateSpace space, std::function<void(ui::Rect)> onChange) {
  // The observer goes on after the background and so wraps the content too: a value the content
  // publishes under this key meets this reader's own.
  return content
      .background(GeometryReader([space](const ui::GeometryProxy& proxy) {
        return ColorNode(ui::Color::clear()).preference(contentFrameReaderPreferenceKey(), proxy.frame(space));
      }).hidden())
      .onPreferenceChange(contentFrameReaderPreferenceKey(),
                          std::function<void(const ui::Rect&)>([onChange](const ui::Rect& r) { onChange(r); }));
}

ui::Node readContentSize(ui::Node content, std::function<void(ui::Size)> onChange) {
  return content
      .background(GeometryReader([](const ui::GeometryProxy& proxy) {
        return ColorNode(ui::Color::clear()).preference(contentSizeReaderPreferenceKey(), proxy.size);
      }).hidden())
      .onPreferenceChange(contentSizeReaderPreferenceKey(),
                          std::function<void(const ui::Size&)>([onChange](const ui::Size& s) { onChange(s); }));
}

ui::Node instantSizeReader(ui::Node content, std::function<void(ui::Size)> onChange) {
  return Component([content = std::move(content), onChange = std::move(onChange)](ui::BuildContext& ctx) {
    struct Reader {
      // Empty until the first pass, so the first size counts as new even when it is zero.
      std::optional<ui::Size> last;
      std::function<void(ui::Size)> report;
    };
    // Kept for the life of the reader, so a rebuild does not report again.
    std::shared_ptr<Reader> reader = ctx.state<std::shared_ptr<Reader>>(std::make_shared<Reader>()).get();
    // Replaced at each build, so a report already posted calls the newest callback.
    reader->report = onChange;
    return content.background(GeometryReader([reader](const ui::GeometryProxy& proxy) {
                                if (reader->last != proxy.size) {
                                  reader->last = proxy.size;
                                  ui::Size size = proxy.size;
                                  if (proxy.view && proxy.view->window()) {
                                    // The posted closure holds the reader weakly: once the
                                    // reader's state is gone, lock() gives null and nothing is
                                    // called.
                                    std::weak_ptr<Reader> weak = reader;
                                    proxy.view->window()->timeline().post(0, [weak, size] {
                                      if (auto r = weak.lock(); r && r->report) r->report(size);
                                    });
                                  }
                                }
                                return ColorNode(ui::Color::clear());
                              }).hidden());
  });
}

}  // namespace zorb::appui
