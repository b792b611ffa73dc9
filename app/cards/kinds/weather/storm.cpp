/*
 * Moves and draws two particle sets whose positions are fractions of the canvas, scaled up when
 * drawn. Storm makes its drops once and recycles them: a drop that leaves the bottom returns at
 * the top. Residue instead makes short-lived drops in batches and erases them when their
 * destruction time passes. Both scale movement by the time since lastUpdate and take their
 * pictures from weatherImage, which draws a name once and then serves it from a cache.
 */
#include "app/cards/kinds/weather/storm.h"

#include <cmath>
#include <map>
#include <numbers>

#include "platform/foundation/uuid.h"
#include "platform/ui/drawing/cairo_context.h"

namespace zorb::weather {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Written as "not greater than zero" so that NaN counts as empty too; callers rely on it before
// dividing by width or height.
bool isEmpty(ui::Size size) { return !(size.width > 0) || !(size.height > 0); }

}  // namespace

StormDrop::StormDrop(StormContents contents, double baseDirection, SceneRandom& random) {
  direction = baseDirection;
  if (contents == StormContents::snow) direction += radians(static_cast<double>(random.uniformInt(-15, 15)));
  // The band reaches 0.2 beyond the canvas on each side, 1.4 in all, which is the distance
  // Storm::update wraps by; change them together.
  x = random.uniform(-0.2, 1.2);
  y = random.uniform(-0.2, 1.2);
  switch (contents) {
    case StormContents::none:
    case StormContents::rain:
    case StormContents::hail: {
      const double s = random.uniform(0.4, 1);
      xScale = s;
      yScale = s;
      speed = random.uniform(1, 2);
      opacity = random.uniform(0.05, 0.3);
      rotation = 0;
      break;
    }
    case StormContents::snow:
    case StormContents::dust: {
      const double a = random.uniform(0.125, 1);
      xScale = a;
      yScale = a * random.uniform(0.5, 1);
      speed = contents == StormContents::snow ? random.uniform(0.2, 0.6) : random.uniform(1, 2);
      opacity = random.uniform(0.2, 1);
      rotation = radians(random.uniform(0, 360));
      break;
    }
  }
}

Storm::Storm(StormContents contents, int count, double angleDegrees, SceneRandomRef random, double now)
    : lastUpdate(now), random_(std::move(random)) {
  switch (contents) {
    case StormContents::snow: image = weatherImage("snow"); break;
    case StormContents::hail: image = weatherImage("hail"); break;
    case StormContents::dust: image = weatherImage("dust"); break;
    default: image = weatherImage("rain"); break;
  }
  // 90 degrees is straight down, so a positive slant leans left: 10 gives 100 degrees, whose
  // cosine is about -0.17.
  const double base = radians(90 + angleDegrees);
  drops.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) drops.emplace_back(contents, base, *random_);
}

void Storm::update(double date, ui::Size size) {
  const double dt = date - lastUpdate;
  // Set before the empty-canvas return, so time spent without a size is dropped instead of
  // becoming one large jump later.
  lastUpdate = date;
  if (isEmpty(size)) return;
  const double w = size.width, h = size.height;
  for (StormDrop& d : drops) {
    const double v = d.speed * 300 / h;
    // h / w turns a step counted in heights into one counted in widths: at 390 by 300, 0.1 heights
    // is 30 points, or about 0.077 widths.
    d.x += (h / w) * dt * std::cos(d.direction) * v;
    d.y += dt * std::sin(d.direction) * v;
    if (d.x < -0.2) d.x += 1.4;
    if (d.y > 1.2) {
      d.x = random_->uniform(-0.2, 1.2);
      // Subtracting 1.4 keeps the overshoot, so 1.23 becomes -0.17 and drops that left at
      // different moments stay apart. The fresh x keeps a drop from repeating the same column.
      d.y -= 1.4;
    }
  }
}

void Storm::draw(ui::CanvasContext& context, ui::Size size) const {
  if (isEmpty(size)) return;
  for (const StormDrop& d : drops) {
    ui::CanvasContext c = context;
    c.setOpacity(d.opacity);
    c.translateBy(d.x * size.width, d.y * 800);
    c.rotate(d.rotation + d.direction);
    // Scaling comes after the rotation, so it acts along the image's own axes; a rain streak, with
    // rotation 0, has its long side along the direction of fall.
    c.scaleBy(d.xScale, d.yScale);
    c.drawImage(image, {0, 0});
  }
}

ResidueDrop::ResidueDrop(StormContents type, double x0, double destruction, SceneRandom& random)
    : id(foundation::Uuid::random().uuidString()), destructionTime(destruction), x(x0) {
  if (type == StormContents::snow) {
    scale = random.uniform(0.125, 0.75);
    opacity = random.uniform(0.2, 0.7);
    speed = 0;
    xMovement = 0;
    yMovement = 0;
  } else {
    scale = random.uniform(0.4, 0.5);
    opacity = random.uniform(0, 0.3);
    speed = 2;
    // 225 to 315 degrees points upward, as y grows downward; yMovement therefore starts between
    // about -0.47 and -0.67.
    const double a = radians(225 + static_cast<double>(random.uniformInt(0, 90)));
    xMovement = std::cos(a);
    yMovement = std::sin(a) / 1.5;
  }
}

Residue::Residue(StormContents kind, double intensity, SceneRandomRef random, SceneClock clock)
    : lastUpdate(clock()),
      nextCreationTime(lastUpdate),
      image(weatherImage("snow")),
      type(kind),
      creationAmount(kind == StormContents::snow ? 1 : 3),
      lifetime(kind == StormContents::snow ? std::pair{1.0, 2.0} : std::pair{0.9, 1.1}),
      random_(std::move(random)),
      clock_(std::move(clock)) {
  // Leaving creationDelay empty switches the residue off: update returns at once and drops stays
  // empty.
  if (kind == StormContents::none || intensity == 0) return;
  if (intensity >= 1 && intensity <= 200) {
    creationDelay = {0, 0.25};
  } else if (intensity >= 201 && intensity <= 400) {
    creationDelay = {0, 0.1};
  } else if (intensity >= 401 && intensity <= 800) {
    creationDelay = {0, 0.05};
  } else {
    creationDelay = {0, 0.02};
  }
}

void Residue::update(double date, ui::Size size) {
  if (!creationDelay) return;
  const double dt = date - lastUpdate;
  const double t = date;
  if (!isEmpty(size)) {
    const double w = size.width, h = size.height;
    for (auto it = drops.begin(); it != drops.end();) {
      ResidueDrop& d = it->second;
      d.x += (h / w) * dt * d.xMovement * d.speed;
      d.y += dt * d.speed * d.yMovement;
      // Gravity, applied after the move. A droplet starting at -0.6 rises for 0.3 seconds, by
      // about 0.18 of the height. Settled snow gains yMovement as well, but its speed of 0 cancels
      // it.
      d.yMovement += 2 * dt;
      // The ledge: a droplet over it lands and slides along.
      if (d.y > 0.5 && d.x > 0.075 && d.x < 0.925) {
        d.y = 0.5;
        // Cleared on each landing frame, so a droplet that slides off an end starts falling from
        // rest; xMovement is kept, which carries it there.
        d.yMovement = 0;
      }
      if (d.destructionTime < t) {
        it = drops.erase(it);
      } else {
        ++it;
      }
    }
    if (nextCreationTime < date) {
      // One x is shared by the whole batch, so the three droplets of a splash burst from a single
      // point and part by their own angles.
      const double x = random_->uniform(0.075, 0.925);
      for (int i = 0; i < creationAmount; ++i) {
        const double destruction = t + random_->uniform(lifetime.first, lifetime.second);
        ResidueDrop drop(type, x, destruction, *random_);
        // Copied first because the next line moves drop, and its id must stay equal to the map
        // key.
        std::string id = drop.id;
        drops.emplace(std::move(id), std::move(drop));
      }
      nextCreationTime = clock_() + random_->uniform(creationDelay->first, creationDelay->second);
    }
  }
  lastUpdate = date;
}

void Residue::draw(ui::CanvasContext& context, ui::Size size) const {
  if (isEmpty(size)) return;
  for (const auto& [id, d] : drops) {
    ui::CanvasContext c = context;
    c.setOpacity(d.opacity);
    // y is scaled by the real height here, while Storm::draw uses 800; the ledge at 0.5 thus lies
    // at 150 on a canvas 300 high.
    c.translateBy(d.x * size.width, d.y * size.height);
    c.scaleBy(d.scale, d.scale);
    c.drawImage(image, {0, 0});
  }
}

ui::Image weatherImage(const std::string& name) {
  // Drawn once per name at 3x: small white shapes whose natural sizes set
  // how large the particles look.
  static std::map<std::string, ui::Image> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  constexpr double kScale = 3;
  // The snow dot's size, and also what a name outside the four gets, since the last branch below
  // draws the same dot for it.
  ui::Size size{8, 8};
  if (name == "rain") size = {28, 2};
  if (name == "hail") size = {7, 7};
  if (name == "dust") size = {5, 4};
  ui::CairoContext ctx(static_cast<int>(size.width), static_cast<int>(size.height), kScale);
  const ui::Rect r{0, 0, size.width, size.height};
  if (name == "rain") {
    ui::Gradient g{{{0, ui::Color::white().opacity(0)}, {1, ui::Color::white()}}};
    ctx.fillLinearGradient(ui::Path::capsule(r), g, {0, 1}, {size.width, 1});
  } else if (name == "hail") {
    ctx.fill(ui::Path::ellipse(r.insetBy(0.5, 0.5)), ui::Color::white());
  } else if (name == "dust") {
    ctx.fill(ui::Path::ellipse(r), ui::Color::gray(1, 0.8));
  } else {
    ui::Gradient g{{{0, ui::Color::white()}, {0.5, ui::Color::white().opacity(0.8)}, {1, ui::Color::white().opacity(0)}}};
    ctx.fillRadialGradient(ui::Path::ellipse(r), g, {size.width / 2, size.height / 2}, 0, size.width / 2);
  }
  ui::Image image = ctx.image();
  cache.emplace(name, image);
  return image;
}

}  // namespace zorb::weather
