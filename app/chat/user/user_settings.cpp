/*
 * Converts between stored defaults values and typed settings, with one codec for each stored form.
 * The readers share one contract: an absent value gives the fallback silently, while a value of
 * the wrong type or content gives the fallback and puts a reason in `problem`. `problem` is not
 * touched on success, so a caller has to pass it in empty to tell the cases apart. Scalars and
 * enums go through a direct conversion, while lists, optional values and the profile are kept as
 * text that is parsed on read. The two companion keys at the end use the optional JSON form.
 */
#include "app/chat/user/user_settings.h"

#include "app/chat/user/companion_settings.h"
#include "app/models/json_records.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"

namespace zorb::chat::codec {

namespace {

// The caller converts first and passes the result in, so this only picks between value, fallback
// and problem.
template <class T>
T readConverted(const Stored& stored, const T& fallback, Problem& problem, std::optional<T> converted,
                const char* typeName) {
  // Must come before the `converted` test: an absent value also arrives with `converted` empty,
  // and a key that was never written would otherwise be reported as a problem.
  if (!stored) return fallback;
  if (!converted) {
    problem = std::string("not a ") + typeName;
    return fallback;
  }
  return *converted;
}

// The stored text of a JSON-text key, or a problem.
const std::string* jsonText(const Stored& stored, Problem& problem) {
  // Callers check `stored` first, since it is dereferenced here. The returned pointer refers to
  // text inside `stored` and is valid only as long as that is.
  const auto* text = stored->get<std::string>();
  if (!text) problem = "not a text";
  return text;
}

}  // namespace

bool Bool::read(const Stored& stored, const bool& fallback, Problem& problem) {
  return readConverted(stored, fallback, problem, stored ? stored->asBool() : std::nullopt, "Bool");
}

std::int64_t Int::read(const Stored& stored, const std::int64_t& fallback, Problem& problem) {
  return readConverted(stored, fallback, problem, stored ? stored->asInteger() : std::nullopt, "number");
}

double Double::read(const Stored& stored, const double& fallback, Problem& problem) {
  return readConverted(stored, fallback, problem, stored ? stored->asDouble() : std::nullopt, "number");
}

std::string String::read(const Stored& stored, const std::string& fallback, Problem& problem) {
  if (!stored) return fallback;
  // Texts only: a number or a list under a text key is a wrong type.
  if (const auto* text = stored->get<std::string>()) return *text;
  problem = "not a text";
  return fallback;
}

models::ThemeMode ThemeModeInt::read(const Stored& stored, const models::ThemeMode& fallback, Problem& problem) {
  if (!stored) return fallback;
  auto raw = stored->get<std::int64_t>();
  if (!raw) {
    problem = "not an integer";
    return fallback;
  }
  // An integer that matches no mode is a separate problem from a non-integer, and its number goes
  // into the message.
  auto mode = models::themeModeFromRawValue(*raw);
  if (!mode) {
    problem = "no theme mode " + std::to_string(*raw);
    return fallback;
  }
  return *mode;
}

models::ZorbDynamicTypeSize DynamicTypeSizeText::read(const Stored& stored, const models::ZorbDynamicTypeSize& fallback,
                                                      Problem& problem) {
  if (!stored) return fallback;
  const auto* raw = stored->get<std::string>();
  // A value that is not a text and a text that names no size both end up empty here, so one
  // problem covers both.
  auto size = raw ? models::dynamicTypeSizeFromRawValue(*raw) : std::nullopt;
  if (!size) {
    problem = "no text size";
    return fallback;
  }
  return *size;
}

models::VoiceModel VoiceModelText::read(const Stored& stored, const models::VoiceModel& fallback, Problem& problem) {
  if (!stored) return fallback;
  const auto* raw = stored->get<std::string>();
  auto model = raw ? models::voiceModelFromRawValue(*raw) : std::nullopt;
  if (!model) {
    problem = "no voice model";
    return fallback;
  }
  return *model;
}

Stored VoiceModelText::write(const models::VoiceModel& value) {
  // Stored as a `std::string` because `read` accepts only that type.
  return foundation::DefaultsValue(std::string(models::rawValue(value)));
}

models::AppScreenState AppScreenStateText::read(const Stored& stored, const models::AppScreenState& fallback,
                                                Problem& problem) {
  if (!stored) return fallback;
  const auto* raw = stored->get<std::string>();
  auto state = raw ? models::appScreenStateFromRawValue(*raw) : std::nullopt;
  if (!state) {
    problem = "no screen state";
    return fallback;
  }
  return *state;
}

Stored AppScreenStateText::write(const models::AppScreenState& value) {
  return foundation::DefaultsValue(std::string(models::rawValue(value)));
}

// The template bodies are in this source file, so other sources can link only against the element
// types instantiated below. A list key with a new element type needs its own line there.
template <class T>
std::vector<T> JsonList<T>::read(const Stored& stored, const std::vector<T>& fallback, Problem& problem) {
  if (!stored) return fallback;
  const auto* text = stored->get<std::string>();
  if (!text) {
    problem = "not a text";
    return fallback;
  }
  auto list = models::recordFromRawValue<std::vector<T>>(*text);
  if (!list) {
    problem = "text that does not decode as a list";
    return fallback;
  }
  return std::move(*list);
}

template <class T>
Stored JsonList<T>::write(const std::vector<T>& value) {
  return foundation::DefaultsValue(models::listRawValueOf(value));
}

// The element types of the list keys.
template struct JsonList<std::string>;
template struct JsonList<models::VoicePersonality>;
template struct JsonList<models::FriendConversation>;

std::optional<foundation::Json> OptionalJsonText::read(const Stored& stored, const std::optional<foundation::Json>& fallback,
                                                       Problem& problem) {
  if (!stored) return fallback;
  const std::string* text = jsonText(stored, problem);
  if (!text) return fallback;
  auto document = foundation::parseJson(*text);
  if (!document) {
    problem = "text that is not JSON";
    return fallback;
  }
  const foundation::Json& value = document->value;
  // A stored `null` means the value was set to none, so it overrides the fallback; only an absent
  // key or a problem yields the fallback.
  if (value.is_null()) return std::nullopt;
  return value;
}

Stored OptionalJsonText::write(const std::optional<foundation::Json>& value) {
  // None is written as the text `null`, which `read` turns back into none instead of the fallback.
  if (!value) return foundation::DefaultsValue(std::string("null"));
  try {
    return foundation::DefaultsValue(foundation::printedJson(*value));
  } catch (const std::exception&) {
    // A value that fails to print is stored as an empty object, which reads back as `{}` and not
    // as none.
    return foundation::DefaultsValue(std::string("{}"));
  }
}

std::optional<std::string> OptionalStringJsonText::read(const Stored& stored,
                                                        const std::optional<std::string>& fallback, Problem& problem) {
  Problem inner;
  // The stored text is JSON, so a string keeps its quotes: `"abc"` reads as abc, bare abc is a
  // problem because it does not parse, and `5` parses but is rejected below as not a text.
  auto value = OptionalJsonText::read(stored, std::nullopt, inner);
  if (inner) {
    problem = inner;
    return fallback;
  }
  // The inner read returns none both for an absent key and for a stored `null`. This check
  // separates them: absent gives the caller's fallback, `null` gives none.
  if (!stored) return fallback;
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    problem = "JSON that is not a text";
    return fallback;
  }
  return value->get<std::string>();
}

Stored OptionalStringJsonText::write(const std::optional<std::string>& value) {
  if (!value) return OptionalJsonText::write(std::nullopt);
  return OptionalJsonText::write(foundation::Json(*value));
}

std::optional<models::UserProfile> ProfileText::read(const Stored& stored,
                                                     const std::optional<models::UserProfile>& fallback,
                                                     Problem& problem) {
  if (!stored) return fallback;
  const std::string* text = jsonText(stored, problem);
  if (!text) return fallback;
  auto profile = models::UserProfile::fromRawValue(*text);
  if (!profile) {
    problem = "text that does not decode as a profile";
    return fallback;
  }
  return profile;
}

Stored ProfileText::write(const std::optional<models::UserProfile>& value) {
  // Unlike the JSON codecs, none becomes an empty `Stored` and not the text `null`; reading that
  // back gives the fallback.
  if (!value) return std::nullopt;
  return foundation::DefaultsValue(value->rawValue());
}

}  // namespace zorb::chat::codec

namespace zorb::chat::keys {

// With none as the default, an absent key and a stored `null` read the same for these two
// settings.
const Setting<codec::OptionalJsonText> lastConversationAvatar{"lastConversationAvatar", std::nullopt};
const Setting<codec::OptionalJsonText> lastCompanion{"lastCompanion", std::nullopt};

}  // namespace zorb::chat::keys
