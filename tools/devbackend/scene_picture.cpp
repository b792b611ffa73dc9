#include "tools/devbackend/scene_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <sstream>
#include <string_view>

namespace zorb::devbackend {

namespace {

constexpr double kPi = std::numbers::pi;

struct Rgb {
  double r, g, b;
};

Rgb rgb(std::uint32_t hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void setColour(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void stop(cairo_pattern_t* p, double at, Rgb c) { cairo_pattern_add_color_stop_rgb(p, at, c.r, c.g, c.b); }

// A small deterministic random source (splitmix64).
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : state_(seed) {}
  double next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<double>((z ^ (z >> 31)) >> 11) / static_cast<double>(1ULL << 53);
  }
  double between(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint64_t state_;
};

std::uint64_t sceneHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// The prompt's words in lower case, without fault markers or punctuation.
std::set<std::string> promptWords(const std::string& prompt) {
  std::string text = prompt.substr(0, prompt.find("[fault:"));
  for (char& c : text) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : ' ';
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    words.insert(w);
    // A plural also counts as its singular ("balloons", "birds").
    if (w.size() > 3 && w.back() == 's') words.insert(w.substr(0, w.size() - 1));
  }
  return words;
}

bool any(const std::set<std::string>& words, std::initializer_list<const char*> wanted) {
  return std::any_of(wanted.begin(), wanted.end(), [&](const char* w) { return words.count(w) > 0; });
}

enum class Sky { day, sunset, night, dawn };
enum class Ground { hills, sea, desert, snow, city, forest, mountains };
enum class Subject { none, fox, cat, boat, house, castle, balloon, bird, flower, robot, tree, lighthouse };

struct Scene {
  Sky sky = Sky::day;
  Ground ground = Ground::hills;
  Subject subject = Subject::none;
  Rgb tint{0.85, 0.35, 0.2};
  bool tinted = false;
};

Scene sceneOf(const std::set<std::string>& w, Dice& dice) {
  Scene s;
  if (any(w, {"night", "moon", "star", "midnight", "galaxy", "space", "neon", "cyberpunk", "dark"})) {
    s.sky = Sky::night;
  } else if (any(w, {"sunset", "dusk", "evening", "golden", "autumn"})) {
    s.sky = Sky::sunset;
  } else if (any(w, {"dawn", "morning", "sunrise", "mist", "foggy", "pastel"})) {
    s.sky = Sky::dawn;
  }
  if (any(w, {"sea", "ocean", "beach", "lake", "water", "river", "wave", "harbor", "harbour", "coast", "island",
                "lighthouse"})) {
    s.ground = Ground::sea;
  } else if (any(w, {"desert", "sand", "dune", "canyon"})) {
    s.ground = Ground::desert;
  } else if (any(w, {"snow", "snowy", "winter", "ice", "arctic", "frozen"})) {
    s.ground = Ground::snow;
  } else if (any(w, {"city", "street", "building", "tower", "skyline", "cyberpunk", "town", "tokyo", "downtown"})) {
    s.ground = Ground::city;
  } else if (any(w, {"forest", "woods", "jungle", "garden", "park"})) {
    s.ground = Ground::forest;
  } else if (any(w, {"mountain", "peak", "alps", "volcano", "valley"})) {
    s.ground = Ground::mountains;
  }
  static const struct {
    const char* word;
    Subject subject;
  } kSubjects[] = {{"lighthouse", Subject::lighthouse}, {"fox", Subject::fox},         {"cat", Subject::cat},         {"kitten", Subject::cat},
                   {"dog", Subject::fox},         {"boat", Subject::boat},       {"ship", Subject::boat},
                   {"sail", Subject::boat},       {"house", Subject::house},     {"cabin", Subject::house},
                   {"cottage", Subject::house},   {"castle", Subject::castle},   {"balloon", Subject::balloon},
                   {"bird", Subject::bird},       {"heron", Subject::bird},      {"owl", Subject::bird},
                   {"flower", Subject::flower},   {"rose", Subject::flower},     {"robot", Subject::robot},
                   {"tree", Subject::tree},       {"astronaut", Subject::robot}};
  for (const auto& k : kSubjects) {
    if (w.count(k.word)) {
      s.subject = k.subject;
      break;
    }
  }
  static const struct {
    const char* word;
    std::uint32_t colour;
  } kColours[] = {{"red", 0xd63a2f},    {"orange", 0xf08a24}, {"yellow", 0xf2c230}, {"gold", 0xd9a832},
                  {"green", 0x3f9e4d},  {"blue", 0x2f6fd6},   {"teal", 0x1f9e9a},   {"purple", 0x8a4fd0},
                  {"violet", 0x8a4fd0}, {"pink", 0xe86aa6},   {"white", 0xf2f2f2},  {"black", 0x26262b},
                  {"silver", 0xb8bec8}, {"brown", 0x8a5a34},  {"neon", 0xff3fb0}};
  for (const auto& c : kColours) {
    if (w.count(c.word)) {
      s.tint = rgb(c.colour);
      s.tinted = true;
      break;
    }
  }
  if (!s.tinted) {
    // A subject's own colour, else one the dice pick.
    static const std::uint32_t kPalette[] = {0xd9542b, 0x3b7dd8, 0x8a4fd0, 0x2f9e6a, 0xe0a030, 0xc8407a};
    s.tint = s.subject == Subject::fox          ? rgb(0xe0782e)
             : s.subject == Subject::lighthouse ? rgb(0xc8322b)
                                                : rgb(kPalette[static_cast<int>(dice.next() * 6) % 6]);
  }
  return s;
}

struct Frame {
  double w, h, horizon, unit;
};

void paintSky(cairo_t* cr, const Frame& f, const Scene& s, Dice& dice) {
  Rgb top, bottom;
  switch (s.sky) {
    case Sky::day: top = rgb(0x3f86d8), bottom = rgb(0xbfe0f5); break;
    case Sky::sunset: top = rgb(0x3b2a6b), bottom = rgb(0xf59a5a); break;
    case Sky::night: top = rgb(0x070b24), bottom = rgb(0x2a2660); break;
    case Sky::dawn: top = rgb(0x9fb8e6), bottom = rgb(0xf6d2c4); break;
  }
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, f.horizon);
  stop(g, 0, top);
  stop(g, 1, bottom);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 0, f.w, f.horizon + 1);
  cairo_fill(cr);
  cairo_pattern_destroy(g);

  const double sx = f.w * dice.between(0.18, 0.82);
  const double sy = f.horizon * (s.sky == Sky::sunset || s.sky == Sky::dawn ? dice.between(0.6, 0.85)
                                                                            : dice.between(0.18, 0.4));
  const double sr = f.unit * (s.sky == Sky::night ? 7 : 9);
  if (s.sky == Sky::night) {
    for (int i = 0; i < 70; ++i) {
      setColour(cr, rgb(0xffffff), dice.between(0.35, 0.95));
      cairo_arc(cr, dice.next() * f.w, dice.next() * f.horizon * 0.95, f.unit * dice.between(0.15, 0.45), 0, 2 * kPi);
      cairo_fill(cr);
    }
    // The moon, with a shadow bitten out of it.
    setColour(cr, rgb(0xf4f0d8));
    cairo_arc(cr, sx, sy, sr, 0, 2 * kPi);
    cairo_fill(cr);
    setColour(cr, top);
    cairo_arc(cr, sx + sr * 0.45, sy - sr * 0.2, sr * 0.85, 0, 2 * kPi);
    cairo_fill(cr);
    return;
  }
  cairo_pattern_t* glow = cairo_pattern_create_radial(sx, sy, sr * 0.5, sx, sy, sr * 4);
  const Rgb sun = s.sky == Sky::day ? rgb(0xfff6c8) : rgb(0xffd27a);
  cairo_pattern_add_color_stop_rgba(glow, 0, sun.r, sun.g, sun.b, 0.7);
  cairo_pattern_add_color_stop_rgba(glow, 1, sun.r, sun.g, sun.b, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  setColour(cr, sun);
  cairo_arc(cr, sx, sy, sr, 0, 2 * kPi);
  cairo_fill(cr);
  // A few clouds.
  const int clouds = s.sky == Sky::day ? 3 : 2;
  for (int i = 0; i < clouds; ++i) {
    const double cx = dice.next() * f.w, cy = f.horizon * dice.between(0.1, 0.55), cw = f.unit * dice.between(10, 20);
    setColour(cr, s.sky == Sky::sunset ? rgb(0xf7b8a0) : rgb(0xffffff), 0.85);
    for (int k = 0; k < 4; ++k) {
      cairo_arc(cr, cx + (k - 1.5) * cw * 0.45, cy - (k % 2) * cw * 0.18, cw * (k % 2 ? 0.42 : 0.32), 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
}

void fillBand(cairo_t* cr, const Frame& f, double from, Rgb top, Rgb bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, from, 0, f.h);
  stop(g, 0, top);
  stop(g, 1, bottom);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, from, f.w, f.h - from);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A wavy ridge from the left edge to the right, filled down to the bottom.
void ridge(cairo_t* cr, const Frame& f, double y, double amplitude, double waves, double phase, Rgb colour) {
  cairo_move_to(cr, 0, f.h);
  for (int i = 0; i <= 48; ++i) {
    const double x = f.w * i / 48.0;
    cairo_line_to(cr, x, y + amplitude * std::sin(phase + waves * 2 * kPi * i / 48.0));
  }
  cairo_line_to(cr, f.w, f.h);
  cairo_close_path(cr);
  setColour(cr, colour);
  cairo_fill(cr);
}

void pineTree(cairo_t* cr, double x, double base, double height, Rgb colour) {
  setColour(cr, mix(colour, rgb(0x3a2616), 0.6));
  cairo_rectangle(cr, x - height * 0.04, base - height * 0.15, height * 0.08, height * 0.15);
  cairo_fill(cr);
  setColour(cr, colour);
  for (int k = 0; k < 3; ++k) {
    const double top = base - height * (0.45 + 0.25 * k), wide = height * (0.32 - 0.07 * k);
    cairo_move_to(cr, x, top - height * 0.3);
    cairo_line_to(cr, x - wide, top + height * 0.12);
    cairo_line_to(cr, x + wide, top + height * 0.12);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void paintGround(cairo_t* cr, const Frame& f, const Scene& s, Dice& dice) {
  const bool night = s.sky == Sky::night;
  const double shade = night ? 0.55 : s.sky == Sky::sunset ? 0.3 : 0;
  const Rgb dusk = rgb(0x141428);
  switch (s.ground) {
    case Ground::sea: {
      fillBand(cr, f, f.horizon, mix(rgb(0x2a78b8), dusk, shade), mix(rgb(0x0d3560), dusk, shade));
      setColour(cr, rgb(0xffffff), night ? 0.25 : 0.4);
      cairo_set_line_width(cr, f.unit * 0.5);
      for (int i = 0; i < 14; ++i) {
        const double y = f.horizon + (f.h - f.horizon) * dice.between(0.05, 0.95), x = dice.next() * f.w;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + f.unit * 3, y - f.unit, x + f.unit * 6, y - f.unit, x + f.unit * 9, y);
        cairo_stroke(cr);
      }
      // A strip of beach in the front.
      ridge(cr, f, f.h - f.unit * dice.between(6, 12), f.unit * 1.5, 1.2, dice.next() * 6, mix(rgb(0xe8cf98), dusk, shade));
      break;
    }
    case Ground::desert:
      fillBand(cr, f, f.horizon, mix(rgb(0xe6b86a), dusk, shade), mix(rgb(0xc78a45), dusk, shade));
      ridge(cr, f, f.horizon + (f.h - f.horizon) * 0.35, f.unit * 4, 0.9, dice.next() * 6, mix(rgb(0xd9a050), dusk, shade));
      ridge(cr, f, f.horizon + (f.h - f.horizon) * 0.7, f.unit * 5, 0.7, dice.next() * 6, mix(rgb(0xb87838), dusk, shade));
      break;
    case Ground::snow:
      ridge(cr, f, f.horizon - f.unit * 8, f.unit * 9, 1.6, dice.next() * 6, mix(rgb(0xaab8d0), dusk, shade));
      fillBand(cr, f, f.horizon, mix(rgb(0xf4f7fb), dusk, shade), mix(rgb(0xcfd9e8), dusk, shade));
      break;
    case Ground::city: {
      fillBand(cr, f, f.horizon, mix(rgb(0x4a4e5c), dusk, shade), mix(rgb(0x25272f), dusk, shade));
      double x = -f.unit * 2;
      while (x < f.w) {
        const double bw = f.unit * dice.between(8, 16), bh = f.unit * dice.between(18, 55);
        setColour(cr, mix(rgb(0x3c4150), rgb(0x10121a), dice.next() * 0.6 + shade * 0.4));
        cairo_rectangle(cr, x, f.horizon + f.unit * 6 - bh, bw, bh + f.h);
        cairo_fill(cr);
        setColour(cr, night ? rgb(0xffd36b) : rgb(0xbfd6ee), night ? 0.9 : 0.5);
        for (double wy = f.horizon + f.unit * 9 - bh; wy < f.horizon; wy += f.unit * 4) {
          for (double wx = x + f.unit * 1.5; wx < x + bw - f.unit * 2; wx += f.unit * 3.5) {
            if (dice.next() < 0.55) cairo_rectangle(cr, wx, wy, f.unit * 1.4, f.unit * 2);
          }
        }
        cairo_fill(cr);
        x += bw + f.unit * dice.between(0.5, 2);
      }
      break;
    }
    case Ground::forest: {
      fillBand(cr, f, f.horizon, mix(rgb(0x3f7a3a), dusk, shade), mix(rgb(0x1f4a24), dusk, shade));
      for (int row = 0; row < 3; ++row) {
        const double base = f.horizon + (f.h - f.horizon) * (0.15 + 0.35 * row);
        const Rgb green = mix(mix(rgb(0x2f6a34), rgb(0x173c1c), row * 0.3), dusk, shade);
        for (int i = 0; i < 7; ++i) pineTree(cr, dice.next() * f.w, base, f.unit * (14 + 8 * row), green);
      }
      break;
    }
    case Ground::mountains:
      ridge(cr, f, f.horizon - f.unit * 22, f.unit * 14, 1.3, dice.next() * 6, mix(rgb(0x6f7fa0), dusk, shade));
      ridge(cr, f, f.horizon - f.unit * 8, f.unit * 10, 2.1, dice.next() * 6, mix(rgb(0x4e5f7e), dusk, shade));
      fillBand(cr, f, f.horizon, mix(rgb(0x5e8a4a), dusk, shade), mix(rgb(0x2f5a2c), dusk, shade));
      break;
    case Ground::hills:
      fillBand(cr, f, f.horizon, mix(rgb(0x7cbf5a), dusk, shade), mix(rgb(0x3f8a3a), dusk, shade));
      ridge(cr, f, f.horizon + (f.h - f.horizon) * 0.25, f.unit * 5, 0.8, dice.next() * 6, mix(rgb(0x69ad4c), dusk, shade));
      ridge(cr, f, f.horizon + (f.h - f.horizon) * 0.6, f.unit * 6, 0.6, dice.next() * 6, mix(rgb(0x4f9640), dusk, shade));
      break;
  }
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// The subject, standing on the ground at (x, base), `size` tall.
void paintSubject(cairo_t* cr, const Scene& s, double x, double base, double size, Dice& dice) {
  const Rgb c = s.tint;
  const Rgb dark = mix(c, rgb(0x000000), 0.45);
  switch (s.subject) {
    case Subject::none: return;
    case Subject::fox:
    case Subject::cat: {
      const bool fox = s.subject == Subject::fox;
      setColour(cr, c);
      ellipse(cr, x, base - size * 0.3, size * 0.38, size * 0.24);  // body
      cairo_fill(cr);
      ellipse(cr, x + size * 0.36, base - size * 0.62, size * 0.17, size * 0.15);  // head
      cairo_fill(cr);
      for (double ear : {0.27, 0.43}) {
        cairo_move_to(cr, x + size * (ear - 0.06), base - size * 0.7);
        cairo_line_to(cr, x + size * ear, base - size * (fox ? 0.92 : 0.86));
        cairo_line_to(cr, x + size * (ear + 0.06), base - size * 0.72);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      if (fox) {
        cairo_move_to(cr, x + size * 0.48, base - size * 0.64);
        cairo_line_to(cr, x + size * 0.64, base - size * 0.58);
        cairo_line_to(cr, x + size * 0.48, base - size * 0.54);
        cairo_fill(cr);
      }
      // The tail, curling up; a fox's has a white tip.
      cairo_set_line_width(cr, size * (fox ? 0.14 : 0.07));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, x - size * 0.34, base - size * 0.32);
      cairo_curve_to(cr, x - size * 0.6, base - size * 0.3, x - size * 0.62, base - size * 0.62, x - size * 0.48,
                     base - size * 0.72);
      cairo_stroke(cr);
      if (fox) {
        setColour(cr, rgb(0xf6f0e6));
        cairo_arc(cr, x - size * 0.48, base - size * 0.72, size * 0.07, 0, 2 * kPi);
        cairo_fill(cr);
      }
      setColour(cr, dark);
      for (double leg : {-0.22, -0.08, 0.12, 0.24}) cairo_rectangle(cr, x + size * leg, base - size * 0.16, size * 0.06, size * 0.16);
      cairo_fill(cr);
      setColour(cr, rgb(0x1a1a1a));
      cairo_arc(cr, x + size * 0.41, base - size * 0.65, size * 0.022, 0, 2 * kPi);
      cairo_fill(cr);
      return;
    }
    case Subject::boat:
      setColour(cr, dark);
      cairo_move_to(cr, x - size * 0.5, base - size * 0.2);
      cairo_line_to(cr, x + size * 0.5, base - size * 0.2);
      cairo_line_to(cr, x + size * 0.36, base);
      cairo_line_to(cr, x - size * 0.36, base);
      cairo_fill(cr);
      cairo_rectangle(cr, x - size * 0.02, base - size, size * 0.04, size * 0.8);
      cairo_fill(cr);
      setColour(cr, mix(c, rgb(0xffffff), 0.55));
      cairo_move_to(cr, x + size * 0.04, base - size * 0.95);
      cairo_line_to(cr, x + size * 0.42, base - size * 0.28);
      cairo_line_to(cr, x + size * 0.04, base - size * 0.28);
      cairo_fill(cr);
      return;
    case Subject::house:
      setColour(cr, mix(c, rgb(0xf2e6d0), 0.5));
      cairo_rectangle(cr, x - size * 0.4, base - size * 0.55, size * 0.8, size * 0.55);
      cairo_fill(cr);
      setColour(cr, dark);
      cairo_move_to(cr, x - size * 0.5, base - size * 0.55);
      cairo_line_to(cr, x, base - size * 0.95);
      cairo_line_to(cr, x + size * 0.5, base - size * 0.55);
      cairo_fill(cr);
      setColour(cr, rgb(0x5a3a22));
      cairo_rectangle(cr, x - size * 0.08, base - size * 0.3, size * 0.16, size * 0.3);
      cairo_fill(cr);
      setColour(cr, s.sky == Sky::night ? rgb(0xffd36b) : rgb(0xcfe6f6));
      cairo_rectangle(cr, x - size * 0.32, base - size * 0.45, size * 0.14, size * 0.12);
      cairo_rectangle(cr, x + size * 0.18, base - size * 0.45, size * 0.14, size * 0.12);
      cairo_fill(cr);
      return;
    case Subject::castle:
      setColour(cr, mix(c, rgb(0x9a9aa6), 0.6));
      cairo_rectangle(cr, x - size * 0.45, base - size * 0.5, size * 0.9, size * 0.5);
      for (double t : {-0.45, 0.27}) cairo_rectangle(cr, x + size * t, base - size * 0.85, size * 0.18, size * 0.85);
      cairo_rectangle(cr, x - size * 0.1, base - size, size * 0.2, size);
      cairo_fill(cr);
      setColour(cr, dark);
      for (double t : {-0.45, 0.27, -0.1}) {
        const double top = t == -0.1 ? base - size : base - size * 0.85, wide = t == -0.1 ? 0.2 : 0.18;
        cairo_move_to(cr, x + size * (t - 0.02), top);
        cairo_line_to(cr, x + size * (t + wide / 2), top - size * 0.22);
        cairo_line_to(cr, x + size * (t + wide + 0.02), top);
        cairo_fill(cr);
      }
      cairo_arc(cr, x, base - size * 0.12, size * 0.1, kPi, 2 * kPi);
      cairo_rectangle(cr, x - size * 0.1, base - size * 0.12, size * 0.2, size * 0.12);
      cairo_fill(cr);
      return;
    case Subject::balloon:
      for (int i = 0; i < 3; ++i) {
        const double bx = x + size * (i - 1) * 0.45, by = base - size * (1.2 + 0.25 * dice.next());
        setColour(cr, i == 1 ? c : mix(c, rgb(i ? 0xf2c230 : 0x2f6fd6), 0.6));
        ellipse(cr, bx, by, size * 0.2, size * 0.25);
        cairo_fill(cr);
        setColour(cr, rgb(0x5a3a22));
        cairo_rectangle(cr, bx - size * 0.05, by + size * 0.33, size * 0.1, size * 0.08);
        cairo_fill(cr);
      }
      return;
    case Subject::bird:
      setColour(cr, dark);
      cairo_set_line_width(cr, size * 0.05);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      for (int i = 0; i < 5; ++i) {
        const double bx = x + size * dice.between(-0.9, 0.9), by = base - size * dice.between(1.2, 2.4), span = size * dice.between(0.15, 0.3);
        cairo_move_to(cr, bx - span, by - span * 0.4);
        cairo_curve_to(cr, bx - span * 0.5, by - span * 0.6, bx - span * 0.1, by - span * 0.3, bx, by);
        cairo_curve_to(cr, bx + span * 0.1, by - span * 0.3, bx + span * 0.5, by - span * 0.6, bx + span, by - span * 0.4);
        cairo_stroke(cr);
      }
      return;
    case Subject::flower:
      for (int i = 0; i < 7; ++i) {
        const double fx = x + size * dice.between(-1.2, 1.2), fy = base - size * dice.between(0.2, 0.5), r = size * 0.09;
        setColour(cr, rgb(0x2f7a34));
        cairo_rectangle(cr, fx - size * 0.012, fy, size * 0.024, base - fy);
        cairo_fill(cr);
        setColour(cr, c);
        for (int p = 0; p < 5; ++p) {
          cairo_arc(cr, fx + r * std::cos(p * 2 * kPi / 5), fy + r * std::sin(p * 2 * kPi / 5), r * 0.7, 0, 2 * kPi);
          cairo_fill(cr);
        }
        setColour(cr, rgb(0xf7d23a));
        cairo_arc(cr, fx, fy, r * 0.5, 0, 2 * kPi);
        cairo_fill(cr);
      }
      return;
    case Subject::robot:
      setColour(cr, mix(c, rgb(0xc8ccd4), 0.5));
      cairo_rectangle(cr, x - size * 0.22, base - size * 0.7, size * 0.44, size * 0.42);
      cairo_rectangle(cr, x - size * 0.16, base - size, size * 0.32, size * 0.26);
      cairo_rectangle(cr, x - size * 0.18, base - size * 0.28, size * 0.12, size * 0.28);
      cairo_rectangle(cr, x + size * 0.06, base - size * 0.28, size * 0.12, size * 0.28);
      cairo_fill(cr);
      setColour(cr, rgb(0x3ad6ff));
      cairo_arc(cr, x - size * 0.07, base - size * 0.88, size * 0.04, 0, 2 * kPi);
      cairo_arc(cr, x + size * 0.07, base - size * 0.88, size * 0.04, 0, 2 * kPi);
      cairo_fill(cr);
      return;
    case Subject::lighthouse: {
      // A white tower banded in the tint on a dark rock, its lamp lit; after
      // dark the lamp throws two beams.
      const double tall = size * 1.5;
      setColour(cr, rgb(0x3a3a40));
      ellipse(cr, x, base, size * 0.42, size * 0.12);
      cairo_fill(cr);
      const double bottom = size * 0.16;
      const double top = size * 0.1;
      const double towerTop = base - tall * 0.78;
      const auto halfWidthAt = [&](double y) { return bottom + (top - bottom) * (base - y) / (base - towerTop); };
      for (int band = 0; band < 5; ++band) {
        const double y0 = base - (base - towerTop) * band / 5.0;
        const double y1 = base - (base - towerTop) * (band + 1) / 5.0;
        setColour(cr, band % 2 == 0 ? rgb(0xf2f0ea) : c);
        cairo_move_to(cr, x - halfWidthAt(y0), y0);
        cairo_line_to(cr, x + halfWidthAt(y0), y0);
        cairo_line_to(cr, x + halfWidthAt(y1), y1);
        cairo_line_to(cr, x - halfWidthAt(y1), y1);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      const double lampTop = base - tall * 0.92;
      if (s.sky == Sky::night || s.sky == Sky::sunset) {
        setColour(cr, rgb(0xfff1a8), 0.35);
        for (double side : {-1.0, 1.0}) {
          cairo_move_to(cr, x, (towerTop + lampTop) / 2);
          cairo_line_to(cr, x + side * size * 2.2, lampTop - size * 0.25);
          cairo_line_to(cr, x + side * size * 2.2, towerTop + size * 0.2);
          cairo_close_path(cr);
          cairo_fill(cr);
        }
      }
      setColour(cr, rgb(0xffe27a));
      cairo_rectangle(cr, x - top * 0.8, lampTop, top * 1.6, towerTop - lampTop);
      cairo_fill(cr);
      setColour(cr, dark);
      cairo_move_to(cr, x - top * 1.2, lampTop);
      cairo_line_to(cr, x, lampTop - size * 0.14);
      cairo_line_to(cr, x + top * 1.2, lampTop);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_rectangle(cr, x - top * 1.3, towerTop - size * 0.02, top * 2.6, size * 0.04);
      cairo_fill(cr);
      return;
    }
    case Subject::tree:
      setColour(cr, rgb(0x6a4428));
      cairo_rectangle(cr, x - size * 0.06, base - size * 0.5, size * 0.12, size * 0.5);
      cairo_fill(cr);
      setColour(cr, s.tinted ? c : rgb(0x3f8f3a));
      for (int k = 0; k < 4; ++k) {
        cairo_arc(cr, x + size * (k - 1.5) * 0.14, base - size * (0.7 + 0.08 * (k % 2)), size * 0.26, 0, 2 * kPi);
        cairo_fill(cr);
      }
      return;
  }
}

}  // namespace

void drawScene(cairo_t* cr, int width, int height, const std::string& prompt, int variant) {
  const std::set<std::string> words = promptWords(prompt);
  Dice dice(sceneHash(prompt.substr(0, prompt.find("[fault:"))) ^ (0x51ed2701ULL * static_cast<std::uint64_t>(variant + 1)));
  const Scene scene = sceneOf(words, dice);
  const Frame f{static_cast<double>(width), static_cast<double>(height), height * dice.between(0.5, 0.66),
                std::min(width, height) / 100.0};
  cairo_save(cr);
  paintSky(cr, f, scene, dice);
  paintGround(cr, f, scene, dice);
  const double size = f.unit * dice.between(30, 42);
  const bool flying = scene.subject == Subject::balloon || scene.subject == Subject::bird;
  const double base = flying ? f.horizon : f.horizon + (f.h - f.horizon) * dice.between(0.35, 0.6);
  paintSubject(cr, scene, f.w * dice.between(0.35, 0.65), std::min(base, f.h - f.unit * 4), size, dice);
  // A soft vignette, as a lens gives.
  cairo_pattern_t* v = cairo_pattern_create_radial(f.w / 2, f.h / 2, std::min(f.w, f.h) * 0.35, f.w / 2, f.h / 2,
                                                   std::max(f.w, f.h) * 0.75);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.35);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  cairo_restore(cr);
}

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string drawScenePng(const std::string& prompt, int variant, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width), std::max(1, height));
  cairo_t* cr = cairo_create(surface);
  drawScene(cr, std::max(1, width), std::max(1, height), prompt, variant);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, appendBytes, &png);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace zorb::devbackend
