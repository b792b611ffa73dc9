/*
 * Represents a colour as inline components plus an optional shared, immutable record for colours
 * that change with the traits. The inline components hold the light or default-trait value, so
 * code that ignores traits still has something to read. `resolved` picks a fixed colour from the
 * record, and `mapAppearances` carries an alteration through every appearance. System colours are
 * built once from a table and then copied.
 */
#include "platform/ui/core/color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace zorb::ui {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // `tolower` is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

double toLinear(double v) {
  double a = std::abs(v);
  double l = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(l, v);
}

double fromLinear(double v) {
  // Converting from Display P3 can yield negative channels, and a fractional power of a negative
  // number is NaN. The curve therefore works on the magnitude and the sign is put back.
  double a = std::abs(v);
  double e = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return std::copysign(e, v);
}

std::uint8_t to8(double v) {
  // Clamping comes before rounding so the narrowing cannot wrap; 0.5 becomes 127.5 and rounds to
  // 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

// Held through a pointer to const, so copies of a colour can share one record; changing a colour
// means giving it a new record.
struct Color::Appearances {
  // A colour with two appearances: the dark one, fixed.
  std::optional<Color> dark;
  // A background colour's dark appearance at the elevated level; none: the
  // dark one at every level.
  std::optional<Color> elevatedDark;
  // A computed colour: the provider (then there is no dark value). A
  // provider lives in one record only, so records compare by identity.
  Provider provider;
};

static_assert(sizeof(Color) <= 56, "colours are copied with every run of attributed text");

Color::Color(double red, double green, double blue, double alpha, ColorSpace space)
    : r_(red), g_(green), b_(blue), a_(alpha), space_(space) {}

std::optional<Color> Color::fromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
  int digits[8] = {};
  for (size_t i = 0; i < hex.size(); ++i) {
    digits[i] = hexDigit(hex[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  auto channel = [&](int i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0; };
  if (hex.size() == 3) {
    // Multiplying by 17 doubles the digit, as the short form means: 8 becomes 136, which is 88 in
    // hex.
    return Color(digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0);
  }
  return Color(channel(0), channel(1), channel(2), hex.size() == 8 ? channel(3) : 1.0);
}

Color Color::fromRGB24(std::uint32_t rgb, double alpha, ColorSpace space) {
  return Color(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
               alpha, space);
}

Color Color::dynamic(const Color& light, const Color& dark) {
  // A side that is itself dynamic is flattened first, the light one with default traits and the
  // dark one with dark traits.
  Color c = light.isDynamic() ? light.resolved(TraitCollection{}) : light;
  c.appearances_ = std::make_shared<const Appearances>(Appearances{
      .dark = dark.isDynamic() ? dark.resolved(TraitCollection{.userInterfaceStyle = UserInterfaceStyle::dark})
                               : dark});
  // The copy may have come from a named colour, and the new pair must not report that name.
  c.systemName_ = kUnnamed;
  return c;
}

Color Color::dynamic(Provider provider) {
  // The provider runs once right here, with default traits, to fill the inline components.
  Color c = provider(TraitCollection{}).resolved(TraitCollection{});
  c.appearances_ = std::make_shared<const Appearances>(Appearances{.provider = std::move(provider)});
  c.systemName_ = kUnnamed;
  return c;
}

namespace {
// Holds as long as `systemGray6` is the last enumerator and the values run from zero without gaps.
constexpr std::size_t kSystemColorCount = static_cast<std::size_t>(SystemColor::systemGray6) + 1;
}  // namespace

Color Color::system(SystemColor name) {
  // Made once each: a system colour is then a copy, not an allocation.
  static const std::array<Color, kSystemColorCount> colors = [] {
    std::array<Color, kSystemColorCount> all;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const SystemColorValues& v = systemColorValues(static_cast<SystemColor>(i));
      all[i] = dynamic(fromRGB24(v.light, v.lightAlpha), fromRGB24(v.dark, v.darkAlpha));
      if (auto elevated = elevatedDarkValue(static_cast<SystemColor>(i))) {
        // Records are const, so the one `dynamic` just made is replaced whole to add the elevated
        // value.
        all[i].appearances_ = std::make_shared<const Appearances>(
            Appearances{.dark = fromRGB24(v.dark, v.darkAlpha), .elevatedDark = fromRGB24(*elevated)});
      }
      // Must come after `dynamic`, which resets the name.
      all[i].systemName_ = static_cast<std::uint8_t>(i);
    }
    return all;
  }();
  return colors[static_cast<std::size_t>(name)];
}

const std::string& Color::name() const {
  static const std::string unnamed;
  static const std::array<std::string, kSystemColorCount> names = [] {
    std::array<std::string, kSystemColorCount> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::string(systemColorValues(static_cast<SystemColor>(i)).name);
    return all;
  }();
  return systemName_ == kUnnamed ? unnamed : names[systemName_];
}

// Leaves the record behind, so the result is fixed, but keeps the system name.
Color Color::lightAppearance() const {
  Color c(r_, g_, b_, a_, space_);
  c.systemName_ = systemName_;
  return c;
}

Color Color::resolved(const TraitCollection& traits) const {
  if (!appearances_) return *this;
  // A provider may return another dynamic colour, so its answer is resolved again with the same
  // traits.
  if (appearances_->provider) return appearances_->provider(traits).resolved(traits);
  if (traits.isDark()) {
    if (appearances_->elevatedDark && traits.userInterfaceLevel == UserInterfaceLevel::elevated) {
      return *appearances_->elevatedDark;
    }
    return *appearances_->dark;
  }
  return lightAppearance();
}

Color Color::mapAppearances(const std::function<Color(const Color&)>& f) const {
  if (appearances_ && appearances_->provider) {
    // Capturing the record keeps the provider alive after this colour is gone. `f` then runs on
    // each resolution rather than once.
    auto inner = appearances_;
    return dynamic([inner, f](const TraitCollection& t) { return f(inner->provider(t).resolved(t)); });
  }
  Color c = f(lightAppearance());
  // A system colour keeps its name through the change, even though its components may now differ.
  c.systemName_ = systemName_;
  if (appearances_) {
    std::optional<Color> elevated;
    if (appearances_->elevatedDark) elevated = f(*appearances_->elevatedDark);
    c.appearances_ = std::make_shared<const Appearances>(Appearances{.dark = f(*appearances_->dark), .elevatedDark = elevated});
  }
  return c;
}

Color Color::withAlphaComponent(double alpha) const {
  return mapAppearances([alpha](const Color& c) {
    Color r = c;
    r.a_ = alpha;
    return r;
  });
}

Color Color::opacity(double factor) const {
  return mapAppearances([factor](const Color& c) {
    Color r = c;
    // Scales the existing alpha where `withAlphaComponent` replaces it: 0.8 with a factor of 0.5
    // gives 0.4.
    r.a_ = c.a_ * factor;
    return r;
  });
}

Color Color::toSRGB() const {
  if (space_ == ColorSpace::sRGB) {
    // Rebuilt from the components so that the result carries no appearance record, as on the
    // converting path below.
    Color c(r_, g_, b_, a_);
    return c;
  }
  // Display P3 and sRGB share the transfer curve; convert in linear light.
  double r = toLinear(r_), g = toLinear(g_), b = toLinear(b_);
  // Each row sums to about 1, so white and greys stay put. Pure P3 red gives 1.22 for red and
  // -0.04 for green, which the clamp brings to 1 and 0.
  double sr = 1.2249401 * r - 0.2249404 * g;
  double sg = -0.0420569 * r + 1.0420571 * g;
  double sb = -0.0196376 * r - 0.0786361 * g + 1.0982735 * b;
  return Color(std::clamp(fromLinear(sr), 0.0, 1.0), std::clamp(fromLinear(sg), 0.0, 1.0),
               std::clamp(fromLinear(sb), 0.0, 1.0), a_);
}

std::array<std::uint8_t, 4> Color::rgba8() const { return {to8(r_), to8(g_), to8(b_), to8(a_)}; }

std::string Color::hexString() const {
  auto c = rgba8();
  char buf[10];
  // The test is on the rounded byte, so an alpha of 0.999 also drops the last pair. The longest
  // form, nine characters and the terminator, fills `buf` exactly.
  if (c[3] == 255) {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
  } else {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c[0], c[1], c[2], c[3]);
  }
  return buf;
}

bool Color::operator==(const Color& o) const {
  if (r_ != o.r_ || g_ != o.g_ || b_ != o.b_ || a_ != o.a_ || space_ != o.space_) return false;
  const Appearances* mine = appearances_.get();
  const Appearances* theirs = o.appearances_.get();
  // Fixed colours have no record; providers compare by identity.
  if (mine == nullptr || theirs == nullptr || mine->provider || theirs->provider) return mine == theirs;
  // Records without a provider are created with `dark` set, so it can be dereferenced. Names take
  // no part in equality.
  return *mine->dark == *theirs->dark && mine->elevatedDark == theirs->elevatedDark;
}

}  // namespace zorb::ui
