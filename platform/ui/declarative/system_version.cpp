#include "platform/ui/declarative/system_version.h"

#include <charconv>
#include <cstdlib>
#include <mutex>

namespace zorb::ui {

namespace {

std::mutex& settingMutex() {
  static std::mutex m;
  return m;
}

// The setting, read from the environment the first time it is asked for.
std::optional<SystemVersion>& setting() {
  static std::optional<SystemVersion> value = [] {
    const char* text = std::getenv("ZORB_SYSTEM_VERSION");
    return text ? SystemVersion::parse(text) : std::nullopt;
  }();
  return value;
}

std::optional<int> number(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SystemVersion> SystemVersion::parse(std::string_view text) {
  const auto dot = text.find('.');
  const auto major = number(text.substr(0, dot));
  if (!major) return std::nullopt;
  if (dot == std::string_view::npos) return SystemVersion{*major, 0};
  const auto minor = number(text.substr(dot + 1));
  if (!minor) return std::nullopt;
  return SystemVersion{*major, *minor};
}

SystemVersion SystemVersion::current() {
  std::lock_guard lock(settingMutex());
  return setting().value_or(SystemVersion{});
}

void SystemVersion::setCurrent(SystemVersion version) {
  std::lock_guard lock(settingMutex());
  setting() = version;
}

}  // namespace zorb::ui
