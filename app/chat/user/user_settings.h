// UserSettings: the user's stored settings, read and written by key through
// typed descriptors, over the app's key-value store (settings.json).
//
// Each key is a `Setting<Codec>` constant in `chat::keys`: the key text,
// the value read while the key is absent, and its stored form (the codec,
// in `chat::codec`). The user manager's own keys are below; each feature's
// are in its own header beside this one (voice_settings.h,
// companion_settings.h, ...). Plain values are stored natively; optional
// values are removed when set to none; enumerations by raw value; lists and
// records as JSON text.
// A stored value of the wrong type, a raw value outside the enumeration or
// text that does not decode reads as the default and is reported once per
// read through `onProblem`; the stored value itself is never touched by a
// read, so nothing is lost until the next write of that key.
//
// Threading: the store may be read from any thread; writes are the user
// manager's and happen on the main loop (see user_manager.h).
// Ownership: borrows the store, which must outlive it.
//
//   UserSettings settings(*defaults);
//   double speed = settings.get(keys::voiceSpeed);   // 1.0 while absent (voice_settings.h)
//   settings.set(keys::anonUserBirthYear, std::nullopt);  // removes the key
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/app_screen_state.h"
#include "app/models/friend_conversation.h"
#include "app/models/theme_mode.h"
#include "app/models/user_profile.h"
#include "app/models/voice_mode_config.h"
#include "app/models/voice_model.h"
#include "app/models/zorb_dynamic_type_size.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::chat {

// What a reader saw instead of a value of the key's type.
struct SettingProblem {
  std::string key;
  std::string what;
};

// ---- Codecs: the stored form of one kind of value ----------------------------
// Each has `Value`, `read(store value, fallback, problem)` and `write(value)`
// (none: remove the key).
namespace codec {

using Stored = std::optional<foundation::DefaultsValue>;
using Problem = std::optional<std::string>;

struct Bool {
  using Value = bool;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(value); }
};
struct Int {
  using Value = std::int64_t;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(value); }
};
struct Double {
  using Value = double;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(value); }
};
struct String {
  using Value = std::string;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(value); }
};
// An optional plain value: none removes the key.
template <class Plain>
struct Optional {
  using Value = std::optional<typename Plain::Value>;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem) {
    if (!stored) return fallback;
    Problem inner;
    auto value = Plain::read(stored, typename Plain::Value{}, inner);
    if (inner) {
      problem = inner;
      return fallback;
    }
    return value;
  }
  static Stored write(const Value& value) {
    if (!value) return std::nullopt;
    return Plain::write(*value);
  }
};
struct ThemeModeInt {
  using Value = models::ThemeMode;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(static_cast<std::int64_t>(value)); }
};
struct DynamicTypeSizeText {
  using Value = models::ZorbDynamicTypeSize;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value) { return foundation::DefaultsValue(std::string(models::rawValue(value))); }
};
struct VoiceModelText {
  using Value = models::VoiceModel;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};
struct AppScreenStateText {
  using Value = models::AppScreenState;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};
// A list of records as the JSON text of the whole list ("[]" when encoding
// fails). Defined in user_settings.cpp for the element types of the keys
// below (texts, voice personalities, friend conversations).
template <class T>
struct JsonList {
  using Value = std::vector<T>;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};
// An optional JSON value kept as its text: none is written as "null" (the
// key stays); "{}" when encoding fails.
struct OptionalJsonText {
  using Value = std::optional<foundation::Json>;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};
// An optional text kept as JSON text ("null" for none).
struct OptionalStringJsonText {
  using Value = std::optional<std::string>;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};
// The cached profile: its JSON text; none removes the key.
struct ProfileText {
  using Value = std::optional<models::UserProfile>;
  static Value read(const Stored& stored, const Value& fallback, Problem& problem);
  static Stored write(const Value& value);
};

}  // namespace codec

template <class Codec>
struct Setting {
  using Value = typename Codec::Value;
  std::string_view key;
  Value fallback;
};

class UserSettings {
 public:
  using ProblemHandler = std::function<void(const SettingProblem&)>;

  explicit UserSettings(foundation::UserDefaults& store, ProblemHandler onProblem = nullptr)
      : store_(store), onProblem_(std::move(onProblem)) {}

  template <class Codec>
  typename Codec::Value get(const Setting<Codec>& setting) const {
    codec::Problem problem;
    auto value = Codec::read(store_.object(setting.key), setting.fallback, problem);
    if (problem && onProblem_) onProblem_({std::string(setting.key), *problem});
    return value;
  }
  template <class Codec>
  void set(const Setting<Codec>& setting, const typename Codec::Value& value) {
    auto stored = Codec::write(value);
    if (stored) {
      store_.set(setting.key, std::move(*stored));
    } else {
      store_.remove(setting.key);
    }
  }
  // Whether the key holds anything (of any type).
  bool contains(std::string_view key) const { return store_.contains(key); }

  foundation::UserDefaults& store() { return store_; }

 private:
  foundation::UserDefaults& store_;
  ProblemHandler onProblem_;
};

// ---- The keys --------------------------------------------------------------
namespace keys {

using BoolSetting = Setting<codec::Bool>;
using IntSetting = Setting<codec::Int>;
using DoubleSetting = Setting<codec::Double>;
using StringSetting = Setting<codec::String>;
using OptionalStringSetting = Setting<codec::Optional<codec::String>>;
using OptionalIntSetting = Setting<codec::Optional<codec::Int>>;
using OptionalDoubleSetting = Setting<codec::Optional<codec::Double>>;
using OptionalBoolSetting = Setting<codec::Optional<codec::Bool>>;

// The user manager's own keys: the account's profile and age, the app-wide
// counters, the satisfaction prompt and the debug switch. Each feature's keys
// live in a header of their own beside this one: chat_settings.h,
// voice_settings.h, companion_settings.h, imagegen_settings.h,
// appearance_settings.h, privacy_settings.h, kids_mode_settings.h.

// Account.
inline const Setting<codec::ProfileText> cachedUserProfile{"cachedUserProfile", std::nullopt};
inline const OptionalIntSetting anonUserBirthYear{"anonUserBirthYear", std::nullopt};

// Counters and the satisfaction prompt.
inline const IntSetting userSatisfactionPoints{"userSatisfactionPoints", 0};
inline const BoolSetting userSatisfactionShown{"userSatisfactionShown", false};

// Debug.
inline const BoolSetting showNavigationSupplementaryDebugButton{"showNavigationSupplementaryDebugButton", false};

// Written directly on the store.
inline const IntSetting appOpenCount{"appOpenCount", 0};

}  // namespace keys

}  // namespace zorb::chat
