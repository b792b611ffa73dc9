#include "platform/ui/testing/window_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/ui/text/utf16.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"

namespace zorb::ui {

ViewQuery byType(std::string name) {
  return [name](const View& v) { return v.className() == name; };
}
ViewQuery byId(std::string id) {
  return [id](const View& v) { return v.accessibilityIdentifier() == id; };
}
ViewQuery byText(std::string text) {
  return [text](const View& v) { return !text.empty() && shownText(v) == text; };
}
ViewQuery byAccessibilityLabel(std::string label) {
  return [label](const View& v) { return v.accessibilityLabel() == label; };
}

std::string shownText(const View& v) {
  if (auto* l = dynamic_cast<const Label*>(&v)) return l->text();
  if (auto* b = dynamic_cast<const Button*>(&v)) return b->currentTitle();
  if (auto* t = dynamic_cast<const TextInput*>(&v)) return t->text().empty() ? t->placeholder : t->text();
  if (auto* a = dynamic_cast<const AttributedTextView*>(&v)) return a->text();
  return "";
}

WindowDriver::WindowDriver(Window& window, std::function<void(double)> step) : window_(&window), step_(std::move(step)) {}

void WindowDriver::layout() { window_->layoutIfNeeded(); }

void WindowDriver::step(double seconds) {
  if (step_) step_(seconds);
}

void WindowDriver::advance(double seconds) {
  step(seconds);
  layout();
}

namespace {
void collect(const View* v, const ViewQuery& q, std::vector<View*>& out) {
  if (q(*v)) out.push_back(const_cast<View*>(v));
  for (const auto& s : v->subviews()) collect(s.get(), q, out);
}
}  // namespace

std::vector<View*> WindowDriver::findAll(const ViewQuery& q, const View* root) const {
  std::vector<View*> out;
  collect(root ? root : window_, q, out);
  return out;
}

View* WindowDriver::find(const ViewQuery& q, const View* root) const {
  auto all = findAll(q, root);
  return all.empty() ? nullptr : all.front();
}

Rect WindowDriver::frameInWindow(const View& v) const { return v.convert(v.bounds(), nullptr); }

bool WindowDriver::isVisible(const View& v) const {
  if (v.window() != window_) return false;
  Rect visible = frameInWindow(v).intersection(window_->bounds());
  for (const View* a = &v; a; a = a->superview()) {
    if (a->isHidden() || a->alpha() < 0.01) return false;
    if (a != &v && a->clipsToBounds()) visible = visible.intersection(frameInWindow(*a));
    // A mask shows only what lies within its frame.
    if (const auto& mask = a->layer().mask) visible = visible.intersection(a->convert(mask->drawnExtent(), nullptr));
  }
  return !visible.isNull() && visible.width() > 0 && visible.height() > 0;
}

std::optional<Point> WindowDriver::centreAfterLayout(const View& v) {
  // Held through the layout, which may take it out of the window and free
  // it: a view rebuilt by that layout is a new view, to be looked up again.
  const auto held = v.weak_from_this().lock();
  const bool wasShown = v.window() == window_;
  layout();
  if (held && wasShown && v.window() != window_) return std::nullopt;
  const Rect f = frameInWindow(v);
  return Point{f.midX(), f.midY()};
}

bool WindowDriver::tap(const View& v) {
  const std::optional<Point> centre = centreAfterLayout(v);
  if (!centre) return false;
  const Point p = *centre;
  // Asked before the tap: what the tap does may free the views it hit.
  View* hit = window_->hitTest(p);
  const bool onView = hit && hit->isDescendant(&v);
  tap(p);
  layout();
  return onView;
}

void WindowDriver::tap(Point p) {
  window_->touchDown(1, p);
  window_->touchUp(1, p);
  layout();
}

void WindowDriver::longPress(const View& v, double seconds) {
  if (const auto centre = centreAfterLayout(v)) longPress(*centre, seconds);
}

void WindowDriver::longPress(Point p, double seconds) {
  layout();
  window_->touchDown(1, p);
  advance(seconds);
  window_->touchUp(1, p);
  layout();
}

void WindowDriver::drag(Point from, Point t, double seconds, double hold) {
  int steps = std::max(1, static_cast<int>(std::round(seconds * 60)));
  window_->touchDown(1, from);
  for (int i = 1; i <= steps; ++i) {
    step(seconds / steps);
    window_->touchMove(1, {from.x + t.x * i / steps, from.y + t.y * i / steps});
  }
  const Point end{from.x + t.x, from.y + t.y};
  if (hold > 0) {
    // Still for a while: the last move, of nothing, is at no speed.
    step(hold);
    window_->touchMove(1, end);
  }
  window_->touchUp(1, end);
  layout();
}

void WindowDriver::drag(const View& v, Point t, double seconds) {
  if (const auto centre = centreAfterLayout(v)) drag(*centre, t, seconds);
}

void WindowDriver::pinch(const View& v, double scale, double seconds) {
  if (!centreAfterLayout(v)) return;
  const Rect f = frameInWindow(v);
  const Point c{f.midX(), f.midY()};
  double d0 = std::max(10.0, std::min(f.width(), f.height()) / 4);
  int steps = std::max(1, static_cast<int>(std::round(seconds * 60)));
  window_->touchDown(1, {c.x - d0, c.y});
  window_->touchDown(2, {c.x + d0, c.y});
  for (int i = 1; i <= steps; ++i) {
    step(seconds / steps);
    double d = d0 * (1 + (scale - 1) * i / steps);
    window_->touchMove(1, {c.x - d, c.y});
    window_->touchMove(2, {c.x + d, c.y});
  }
  window_->touchUp(1, {c.x - d0 * scale, c.y});
  window_->touchUp(2, {c.x + d0 * scale, c.y});
  layout();
}

bool WindowDriver::type(const std::string& text) {
  auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
  if (!input) return false;
  // One grapheme at a time, as a keyboard sends it.
  std::u16string u = toUtf16(text);
  auto bounds = graphemeBoundaries(u);
  std::size_t start = 0;
  for (std::size_t b : bounds) {
    if (b <= start) continue;
    input->insertText(toUtf8(std::u16string_view(u).substr(start, b - start)));
    start = b;
  }
  if (start < u.size()) input->insertText(toUtf8(std::u16string_view(u).substr(start)));
  layout();
  return true;
}

namespace {
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100);
  return buf;
}

void dumpView(const View& v, int depth, std::ostringstream& out) {
  Rect f = v.frame();
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << v.className() << " (" << number(f.minX())
      << ", " << number(f.minY()) << ", " << number(f.width()) << ", " << number(f.height()) << ")";
  std::string text = shownText(v);
  if (!text.empty()) out << " \"" << text << "\"";
  if (!v.accessibilityIdentifier().empty()) out << " id=" << v.accessibilityIdentifier();
  if (!v.accessibilityLabel().empty() && v.accessibilityLabel() != text) out << " label=\"" << v.accessibilityLabel() << "\"";
  if (v.isHidden()) out << " hidden";
  if (v.alpha() < 1) out << " alpha=" << number(v.alpha());
  if (v.clipsToBounds()) out << " clips";
  if (v.bounds().origin != Point{}) out << " offset=(" << number(v.bounds().minX()) << ", " << number(v.bounds().minY()) << ")";
  out << "\n";
  for (const auto& s : v.subviews()) dumpView(*s, depth + 1, out);
}
}  // namespace

std::string WindowDriver::dump(const View* root) const {
  std::ostringstream out;
  dumpView(root ? *root : *window_, 0, out);
  return out.str();
}

bool WindowDriver::isHittable(const View& v) const {
  if (!isVisible(v)) return false;
  const Rect f = frameInWindow(v);
  View* hit = window_->hitTest({f.midX(), f.midY()});
  return hit && hit->isDescendant(&v);
}

View* WindowDriver::findVisible(const ViewQuery& q, const View* root) const {
  for (View* v : findAll(q, root)) {
    if (isVisible(*v)) return v;
  }
  return nullptr;
}

}  // namespace zorb::ui
