#include "app/shell/navigation/glass_navigation_segments.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/shell/navigation/pulsing_badge.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/glass_effect_view.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;

namespace {

constexpr char kSpace[] = "GlassNavigationSegmentsView";
constexpr double kExtraTouch = 48;
constexpr auto kExternalCooldown = std::chrono::milliseconds(500);

// The fractional part with the sign of its argument.
double signedFraction(double v) { return std::fmod(v, 1.0); }

double safeDivide(double a, double b) { return b == 0 ? 0 : a / b; }

}  // namespace

std::vector<GlassNavigationSegment> glassNavigationSegments(const GlassSegmentInputs& in) {
  std::vector<GlassNavigationSegment> list{{"ask", "Ask", false, [] {}},
                                           {"lumora", "Lumora", in.lumoraBadge, in.lumoraTapped}};
  if (in.enableAvatars) list.push_back({"companions", in.companionsTitle, in.companionsBadge, [] {}});
  return list;
}

GlassSegmentsModel::GlassSegmentsModel(runtime::MainLoop& loop, std::function<void(double)> writeSelection,
                                       std::function<void()> changed)
    : loop_(loop), writeSelection_(std::move(writeSelection)), changed_(std::move(changed)) {}

void GlassSegmentsModel::notify() const {
  if (changed_) changed_();
}

void GlassSegmentsModel::setSegments(std::vector<GlassNavigationSegment> segments) {
  if (segments == segments_) {
    segments_ = std::move(segments);  // new actions, same look
    return;
  }
  segments_ = std::move(segments);
  notify();
}

void GlassSegmentsModel::setSegmentFrame(const std::string& id, ui::Rect frame) {
  auto it = segmentFrameTable_.find(id);
  if (it != segmentFrameTable_.end() && it->second == frame) return;
  segmentFrameTable_[id] = frame;
  notify();
}

std::vector<ui::Rect> GlassSegmentsModel::sortedSegmentFrames() const {
  std::vector<ui::Rect> frames;
  for (const auto& [id, frame] : segmentFrameTable_) frames.push_back(frame);
  std::stable_sort(frames.begin(), frames.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.minX() < b.minX(); });
  if (frames.size() > segments_.size()) frames.resize(segments_.size());
  return frames;
}

double GlassSegmentsModel::fractionalIndex(double u) const {
  const auto f = sortedSegmentFrames();
  const auto m = f.size();
  if (m == 0) return 0;
  if (u < f[0].minX()) return safeDivide(u - f[0].minX(), f[0].width());
  for (std::size_t k = 0; k < m; ++k) {
    if (f[k].minX() <= u && u <= f[k].maxX()) return static_cast<double>(k) + safeDivide(u - f[k].minX(), f[k].width());
    if (k + 1 < m && f[k].maxX() < u && u < f[k + 1].minX()) {
      return static_cast<double>(k + 1) + safeDivide(u - f[k].maxX(), f[k].width());
    }
  }
  return static_cast<double>(m) + safeDivide(u - f[m - 1].maxX(), f[m - 1].width());
}

ui::Rect GlassSegmentsModel::indicatorFrame(double p) const {
  const auto f = sortedSegmentFrames();
  const auto m = static_cast<double>(f.size());
  const double lo = std::floor(p), hi = std::ceil(p);
  auto moved = [](ui::Rect r, double dx) { return ui::Rect{r.minX() + dx, r.minY(), r.width(), r.height()}; };
  if (lo < 0) {
    if (f.empty()) return {};
    return moved(f[0], -4 * std::pow(std::abs(p), 0.55));
  }
  if (hi < m) {
    const auto& a = f[static_cast<std::size_t>(lo)];
    if (lo == hi) return a;
    const auto& b = f[static_cast<std::size_t>(hi)];
    const double t = p - lo;
    return {a.minX() + t * (b.minX() - a.minX()), a.minY(), a.width() + t * (b.width() - a.width()), a.height()};
  }
  if (f.empty()) return {};
  return moved(f.back(), 4 * std::pow(std::abs(p - (m - 1)), 0.55));
}

bool GlassSegmentsModel::isSelected(std::size_t i) const {
  if (segments_.empty()) return false;
  const double last = static_cast<double>(segments_.size() - 1);
  return std::abs(std::clamp(internalSelectedIndex_, 0.0, last) - static_cast<double>(i)) <= 0.5;
}

void GlassSegmentsModel::setInternal(double v, std::optional<ui::Animation> animation) {
  internalSelectedIndex_ = v;
  lastAnimation_ = animation;
}

void GlassSegmentsModel::followExternalIndex(double v) {
  // Jumps glide; small steps (a pager being dragged) are followed exactly.
  if (std::abs(v - internalSelectedIndex_) > 0.2) {
    setInternal(v, ui::Animation::spring(0.2, 0.7));
  } else {
    setInternal(v, std::nullopt);
  }
  notify();
}

void GlassSegmentsModel::startExternalCooldown() {
  isExternalCoolingDown_ = true;
  externalCooldownTimer_.cancel();
  externalCooldownTimer_ = loop_.scheduleTimer(kExternalCooldown, false, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    isExternalCoolingDown_ = false;
    externalCooldownTimer_ = runtime::Cancellable();
    if (lastIgnoredExternalIndex_ && !isPressing_ && !isDragging_) {
      const double v = *lastIgnoredExternalIndex_;
      lastIgnoredExternalIndex_.reset();
      followExternalIndex(v);
    }
  });
}

void GlassSegmentsModel::commitSelection(double c) {
  isDragging_ = false;
  isInternalCoolingDown_ = true;
  lastIgnoredExternalIndex_.reset();
  const double last = segments_.empty() ? 0.0 : static_cast<double>(segments_.size() - 1);
  c = std::clamp(std::round(c), 0.0, last);  // halves away from zero
  if (writeSelection_) writeSelection_(c);
  startExternalCooldown();
  followExternalIndex(c);
  loop_.async([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) isInternalCoolingDown_ = false;
  });
}

void GlassSegmentsModel::externalChanged(double v) {
  if (isExternalCoolingDown_ || isPressing_) {
    lastIgnoredExternalIndex_ = v;  // the latest wins
    return;
  }
  followExternalIndex(v);
}

void GlassSegmentsModel::tap(std::size_t i) {
  if (isInternalCoolingDown_ || i >= segments_.size()) return;
  if (writeSelection_) writeSelection_(static_cast<double>(i));
  startExternalCooldown();
  lastIgnoredExternalIndex_.reset();
  setInternal(static_cast<double>(i), ui::Animation::spring(0.3, 0.7));
  auto action = segments_[i].action;
  notify();
  if (action) action();
}

void GlassSegmentsModel::pressChanged(double x) {
  if (isPressing_) return;
  isPressing_ = true;
  lastIgnoredExternalIndex_.reset();
  const double a = std::floor(fractionalIndex(x));
  if (std::floor(internalSelectedIndex_ + 0.5) != a) {
    const double last = segments_.empty() ? 0.0 : static_cast<double>(segments_.size() - 1);
    setInternal(std::clamp(a, 0.0, last), ui::Animation::spring(0.27, 0.7));
  }
  notify();
}

void GlassSegmentsModel::pressEnded() {
  if (!isPressing_) return;
  isPressing_ = false;
  if (!isDragging_ && !isInternalCoolingDown_) {
    commitSelection(internalSelectedIndex_);
  } else {
    notify();
  }
}

void GlassSegmentsModel::dragChanged(double x) {
  if (!isDragging_) {
    isDragging_ = true;
    dragStartIndex_ = fractionalIndex(x);
  }
  // The pill keeps the offset at which the finger picked it up.
  setInternal(fractionalIndex(x) - signedFraction(dragStartIndex_), ui::Animation::spring(0.2, 0.7));
  notify();
}

void GlassSegmentsModel::dragEnded(double x) {
  if (isDragging_) commitSelection(fractionalIndex(x) - signedFraction(dragStartIndex_));
}

void GlassSegmentsModel::dragStopped() {
  if (isDragging_) commitSelection(internalSelectedIndex_);
}

// ---- The view ----

namespace {

using ui::hierarchical::primary;

ui::Node tabView(GlassSegmentsModel& model, std::size_t i) {
  const auto& segments = model.segments();
  const auto& segment = segments[i];
  const double lead = i == 0 ? kExtraTouch : 0;
  const double trail = i + 1 == segments.size() ? kExtraTouch : 0;
  auto spacer = [](double most) {
    return ColorNode(ui::Color::clear()).frame(0, std::nullopt, most, std::nullopt, std::nullopt, std::nullopt);
  };
  const bool selected = model.isSelected(i);
  ui::Node label = HStack({.spacing = 0}, {spacer(lead).layoutPriority(0), Text(segment.title).lineLimit(1).layoutPriority(1),
                                           spacer(trail).layoutPriority(0)})
                       .foregroundColor(primary())
                       .padding(ui::Edge::vertical, 16)
                       .padding(ui::Edge::horizontal, 12)
                       .opacity(selected ? 1 : 0.3)
                       .animation(ui::Animation::easeInOut(0.17))
                       .contentShape({ui::ShapeKind::rectangle});
  GlassSegmentsModel* m = &model;
  ui::Node button = Button(label, [m, i] { m->tap(i); });
  const std::string id = segment.id;
  button = appui::readFrame(button, ui::CoordinateSpace::named(kSpace), [m, id, lead, trail](ui::Rect r) {
    m->setSegmentFrame(id, {r.minX() + lead, r.minY(), r.width() - (lead + trail), r.height()});
  });
  // A hidden dot is still laid out, at a tenth of its size and opacity,
  // and holds still.
  const double b = segment.showsBadge ? 1 : 0.1;
  ui::Node dot = PulsingBadge(ui::Color::system(ui::SystemColor::systemBlue), 8, segment.showsBadge)
                     .scaleEffect(b)
                     .opacity(b)
                     .offset(6 - trail, 6)
                     .animation(ui::Animation::spring(0.15, 1));
  return button.overlay(dot, ui::Alignment::topTrailing())
      .transition(ui::TransitionKind::moveLeading)
      .id(segment.id);
}

ui::Node indicator(const GlassSegmentsModel& model) {
  const ui::Rect r = model.indicatorFrame(model.internalSelectedIndex());
  const bool pressing = model.isPressing();
  // The layer's glass has no clear variant: a pressed pill is the regular
  // glass with a faint white tint.
  ui::Glass glass;
  if (pressing) glass.tint = ui::Color::white().opacity(0.08);
  const double sx = pressing ? (r.width() == 0 ? 0 : (r.width() + 12) / r.width()) : 1;
  const double sy = pressing ? (r.height() == 0 ? 0 : (r.height() + 14) / r.height()) : 1;
  return Hosted([] { return std::make_shared<ui::GlassEffectView>(); },
                [glass](ui::View& v) { static_cast<ui::GlassEffectView&>(v).setGlass(glass); })
      .accessibilityIdentifier("glassSegmentIndicator")
      .clipShape({ui::ShapeKind::capsule})
      .frame(r.width(), 32)
      .scaleEffect(sx, sy)
      .animation(ui::Animation::spring(0.42, 0.47))
      .offset(r.minX(), r.minY());
}

}  // namespace

ui::Node GlassNavigationSegmentsView(GlassSegmentsModel& model) {
  std::vector<ui::Node> tabs;
  for (std::size_t i = 0; i < model.segments().size(); ++i) tabs.push_back(tabView(model, i));
  GlassSegmentsModel* m = &model;
  ui::Gesture slide = ui::Gesture::drag(
      5, [m](const ui::DragValue& v) { m->dragChanged(v.location.x); },
      [m](const ui::DragValue& v) {
        m->dragEnded(v.location.x);
        m->dragStopped();
      });
  slide.simultaneous = true;
  ui::Gesture press = ui::Gesture::drag(
      0, [m](const ui::DragValue& v) { m->pressChanged(v.location.x); }, [m](const ui::DragValue&) { m->pressEnded(); });
  press.simultaneous = true;
  return HStack({.spacing = 0}, std::move(tabs))
      .background(indicator(model), ui::Alignment::leading())
      .font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium))
      .simultaneousGesture(slide)
      .simultaneousGesture(press)
      .coordinateSpace(kSpace)
      .accessibilityIdentifier("glassNavigationSegments");
}

}  // namespace zorb::shell::navigation
