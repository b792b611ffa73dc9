/*
 * Paints PNG scenes, logos and portraits pixel by pixel and serves them over the web server's
 * routes. The handlers turn an address into a picture name and ask cardPicture, which looks in a
 * process-wide cache under a lock and, on a miss, has draw choose a painter by the name's prefix.
 * Painters work in fractions of the picture's size and finish through png. An empty optional means
 * there is no such picture and becomes a 404.
 */
#include "tools/devbackend/card_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::devbackend {

namespace {

using Pixel = ui::PixelBuffer::Pixel;

struct Palette {
  Pixel skyTop;
  Pixel skyBottom;
  Pixel ground;
  Pixel building;
  Pixel accent;
};

// Built on the first call and kept for the rest of the program, so references and iterators into
// it stay valid. The keys are the photo names that draw accepts.
const std::map<std::string, Palette, std::less<>>& photoPalettes() {
  static const std::map<std::string, Palette, std::less<>> palettes{
      {"lighthouse", {{52, 110, 190, 255}, {160, 205, 240, 255}, {40, 80, 120, 255}, {235, 235, 230, 255}, {200, 40, 40, 255}}},
      {"harbour", {{240, 140, 80, 255}, {250, 210, 150, 255}, {30, 60, 100, 255}, {90, 70, 60, 255}, {250, 240, 200, 255}}},
      {"cafe", {{120, 160, 200, 255}, {210, 225, 235, 255}, {110, 90, 70, 255}, {180, 120, 80, 255}, {60, 140, 90, 255}}},
      {"bakery", {{200, 170, 140, 255}, {245, 230, 210, 255}, {150, 110, 70, 255}, {220, 180, 120, 255}, {120, 60, 30, 255}}},
      {"museum", {{90, 100, 130, 255}, {190, 195, 210, 255}, {120, 120, 120, 255}, {225, 220, 205, 255}, {160, 130, 60, 255}}},
      {"park", {{80, 150, 220, 255}, {190, 225, 245, 255}, {60, 140, 60, 255}, {40, 100, 40, 255}, {240, 200, 60, 255}}},
  };
  return palettes;
}

const std::map<std::string, Pixel, std::less<>>& logoColours() {
  static const std::map<std::string, Pixel, std::less<>> colours{
      {"aapl", {40, 40, 40, 255}},  {"msft", {0, 120, 210, 255}}, {"nvda", {118, 185, 0, 255}},
      {"tsla", {200, 30, 40, 255}}, {"btc", {245, 150, 25, 255}}, {"eth", {100, 110, 200, 255}},
  };
  return colours;
}

// Clamping t keeps the result between a and b, and the subtraction is done in int, so b may be the
// smaller. Mixing 40 with 255 at 0.45 gives 136.75, rounded to 137.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}

Pixel mix(Pixel a, Pixel b, double t) { return {mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t), 255}; }

std::string png(const ui::PixelBuffer& pixels) {
  auto bytes = ui::encodePng(pixels);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

// A sky over ground, a building with an accent band, and a sun; the same
// picture at every size.
std::string photo(const Palette& p, int width, int height) {
  ui::PixelBuffer pixels(width, height);
  const double horizon = 0.68;
  for (int y = 0; y < height; ++y) {
    const double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width;
      // The sky runs the full way from skyTop to skyBottom at the horizon. The ground takes on
      // only a little of skyTop, at most 0.32 * 0.4, about 13 %, in the bottom row.
      Pixel px = v < horizon ? mix(p.skyTop, p.skyBottom, v / horizon) : mix(p.ground, p.skyTop, (v - horizon) * 0.4);
      // Scaling the vertical distance by height / width keeps the sun round: its radius is 0.07 of
      // the width both ways, about 45 pixels at 640 x 480. The product is taken in double first,
      // so the ratio is not cut to a whole number.
      const double sun = std::hypot(u - 0.78, (v - 0.22) * height / width);
      if (sun < 0.07) px = mix({255, 250, 220, 255}, px, sun / 0.07 * 0.3);
      // The building widens downwards, from a half-width of 0.06 at its top to about 0.08 at its
      // foot, which lies 0.05 below the horizon so that it stands on the ground.
      const double half = 0.06 + 0.04 * (v - 0.2);
      if (v > 0.2 && v < horizon + 0.05 && std::abs(u - 0.35) < half) {
        px = (v > 0.3 && v < 0.36) ? p.accent : p.building;
      }
      pixels.set(x, y, px);
    }
  }
  return png(pixels);
}

// A filled disc with a lighter ring, on a transparent square; a crest adds
// a lighter band across the middle.
std::string logo(Pixel colour, int size, bool crest = false) {
  ui::PixelBuffer pixels(size, size);
  const double c = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      if (d > 1) continue;
      // At size 96 the band reaches 11.52 pixels each side of the centre, which is rows 36 to 59.
      const bool band = crest && std::abs(y + 0.5 - c) < size * 0.12;
      pixels.set(x, y, d > 0.8 || band ? mix(colour, {255, 255, 255, 255}, 0.45) : colour);
    }
  }
  return png(pixels);
}

// A team's colour, the same for every drawing of its name.
Pixel teamColour(std::string_view name) {
  // A 32-bit FNV-1a hash gives the same number in each run and build, which std::hash does not
  // promise.
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // Each channel falls between 40 and 199, which leaves room for the lighter tones mixed in by
  // logo and portrait.
  return {static_cast<std::uint8_t>(40 + h % 160), static_cast<std::uint8_t>(40 + (h >> 8) % 160),
          static_cast<std::uint8_t>(40 + (h >> 16) % 160), 255};
}

// A profile picture: a head and shoulders in a lighter tone on a square
// of the person's colour, which comes from the name as a team's does.
std::string portrait(std::string_view name, int size) {
  const Pixel background = teamColour(name);
  const Pixel figure = mix(background, {255, 255, 255, 255}, 0.6);
  ui::PixelBuffer pixels(size, size);
  for (int y = 0; y < size; ++y) {
    const double v = (y + 0.5) / size;
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / size;
      const bool head = std::hypot(u - 0.5, v - 0.4) < 0.18;
      // An ellipse centred on the bottom edge, reaching 0.448 to each side and 0.32 up. Its top at
      // 0.68 leaves a gap below the head, which ends at 0.58.
      const bool shoulders = v > 0.66 && std::hypot((u - 0.5) / 1.4, v - 1.0) < 0.32;
      pixels.set(x, y, head || shoulders ? figure : background);
    }
  }
  return png(pixels);
}

// "<league>/<abbreviation>", both of lower-case letters and digits.
bool isTeamName(std::string_view name) {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return false;
  // The character test lets slashes through, so the last find is what refuses a second one:
  // "nba/lal" passes, "nba/lal/x" does not.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c == '/' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }) && name.find('/', slash + 1) == std::string_view::npos;
}

std::optional<std::string> draw(const std::string& path) {
  constexpr std::string_view kSuffix = ".png";
  if (path.size() <= kSuffix.size() || !path.ends_with(kSuffix)) return std::nullopt;
  std::string name = path.substr(0, path.size() - kSuffix.size());
  if (name.starts_with("logos/")) {
    auto it = logoColours().find(std::string_view(name).substr(6));
    if (it == logoColours().end()) return std::nullopt;
    return logo(it->second, 96);
  }
  if (name.starts_with("teams/")) {
    const std::string_view team = std::string_view(name).substr(6);
    if (!isTeamName(team)) return std::nullopt;
    return logo(teamColour(team), 96, true);
  }
  if (name.starts_with("people/")) {
    const std::string_view person = std::string_view(name).substr(7);
    if (person.empty() || !std::all_of(person.begin(), person.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        })) {
      return std::nullopt;
    }
    return portrait(person, 96);
  }
  // A profile banner: the photo in the 3 : 1 shape of a banner.
  if (name.starts_with("banners/")) {
    auto it = photoPalettes().find(name.substr(8));
    if (it == photoPalettes().end()) return std::nullopt;
    return photo(it->second, 600, 200);
  }
  bool small = false;
  if (name.ends_with("-small")) {
    small = true;
    name.resize(name.size() - 6);
  }
  auto it = photoPalettes().find(name);
  if (it == photoPalettes().end()) return std::nullopt;
  return small ? photo(it->second, 160, 120) : photo(it->second, 640, 480);
}

}  // namespace

// The lock is held while drawing, so two first requests for one name draw it once, and other
// callers wait meanwhile.
std::optional<std::string> cardPicture(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> drawn;
  std::lock_guard lock(mutex);
  if (auto it = drawn.find(path); it != drawn.end()) return it->second;
  auto bytes = draw(path);
  // Refusals and failed encodings, which png reports as an empty string, are not stored, so the
  // map holds only finished pictures.
  if (!bytes || bytes->empty()) return std::nullopt;
  drawn.emplace(path, *bytes);
  return bytes;
}

void serveCardPictures(DevWebServer& web, CardPictureOptions options) {
  web.route("/pictures/", [options](const DevWebServer::Request& request) -> DevWebServer::Response {
    const std::string path = request.path.substr(std::string_view("/pictures/").size());
    if (path == "broken.png") return {200, "image/png", "these bytes are no picture"};
    if (path == "slow.png") {
      std::this_thread::sleep_for(options.slowDelay);
      return {200, "image/png", *cardPicture("lighthouse-small.png")};
    }
    auto bytes = cardPicture(path);
    if (!bytes) return {404, "text/plain", "not found"};
    // One day of caching; the two misbehaving addresses send no such header.
    return {200, "image/png", std::move(*bytes), {{"Cache-Control", "max-age=86400"}}};
  });
  // The asset server's paths of the app's logo tables: "/logos/stocks/<symbol>.png",
  // "/logos/crypto/<symbol>.png" and "/teams/<league>/<abbreviation>.png".
  web.route("/logos/", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    const std::string path = request.path.substr(std::string_view("/logos/").size());
    std::optional<std::string> bytes;
    // Both kinds lead to one table: "stocks/aapl.png" and "crypto/aapl.png" both become
    // "logos/aapl.png". With any other start, bytes stays empty.
    for (std::string_view kind : {"stocks/", "crypto/"}) {
      if (path.starts_with(kind)) bytes = cardPicture("logos/" + path.substr(kind.size()));
    }
    if (!bytes) return {404, "text/plain", "not found"};
    return {200, "image/png", std::move(*bytes), {{"Cache-Control", "max-age=86400"}}};
  });
  web.route("/teams/", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    // Only the leading slash goes; the "teams/" that stays is the prefix draw looks for.
    auto bytes = cardPicture(request.path.substr(1));
    if (!bytes) return {404, "text/plain", "not found"};
    return {200, "image/png", std::move(*bytes), {{"Cache-Control", "max-age=86400"}}};
  });
}

}  // namespace zorb::devbackend
