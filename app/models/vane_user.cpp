/*
 * Converts a social-network user to and from JSON and builds links to the profile. Field tables
 * drive both coding directions, with a custom coding for the verified type, whose texts are
 * checked against a fixed list. The two link builders read only the user name and return none when
 * it is empty.
 */
#include "app/models/vane_user.h"

#include <string_view>
#include <utility>

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::models {

namespace {

using foundation::codedField;
using foundation::field;

// Both read and write search this table. An enumerator without a row would be rejected when read
// and silently left out when written.
constexpr std::pair<VaneUser::VerifiedType, std::string_view> kVerifiedTypeTexts[] = {
    {VaneUser::VerifiedType::blue, "blue"},
    {VaneUser::VerifiedType::grey, "grey"},
    {VaneUser::VerifiedType::business, "business"},
};

// "blue", "grey" or "business"; another text fails with "Unknown verified
// type: <text>".
struct VerifiedTypeCoding {
  using Value = std::optional<VaneUser::VerifiedType>;
  static void read(const foundation::KeyedDecoder& d, std::string_view key, Value& out) {
    std::optional<std::string> text = d.optional<std::string>(key);
    // Without a text the output is left as it was, which is none for a newly made user, and this
    // is not an error.
    if (!text) return;
    for (const auto& [type, name] : kVerifiedTypeTexts) {
      // The match is exact, so "Blue" is not taken for "blue" and ends in the failure below.
      if (name == *text) {
        out = type;
        return;
      }
    }
    d.fail(key, foundation::CodingErrorKind::kDataCorrupted, "Unknown verified type: " + *text);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const Value& value) {
    if (!value) return;
    for (const auto& [type, name] : kVerifiedTypeTexts) {
      // Each type has one row, so the key is set at most once even though the loop runs on.
      if (type == *value) e.set(key, std::string(name));
    }
  }
};

constexpr auto kAffiliationFields = foundation::jsonFields(
    field("description", &VaneUser::Affiliation::description),
    field("badge_url", &VaneUser::Affiliation::badgeUrl));

// The verified type goes through its own coding, while the plain fields name just a key and a
// member. The nested affiliation has its own table above.
constexpr auto kVaneUserFields = foundation::jsonFields(
    field("id", &VaneUser::id),
    field("name", &VaneUser::name),
    field("username", &VaneUser::username),
    field("profile_image_url", &VaneUser::profile_image_url),
    field("profile_banner_url", &VaneUser::profile_banner_url),
    field("verified", &VaneUser::verified),
    codedField<VerifiedTypeCoding>("verified_type", &VaneUser::verified_type),
    field("affiliation", &VaneUser::affiliation));

}  // namespace

std::optional<std::string> VaneUser::profileURL(const std::string& webOrigin) const {
  if (username.empty()) return std::nullopt;
  if (webOrigin.rfind("https://", 0) != 0 && webOrigin.rfind("http://", 0) != 0) return std::nullopt;
  // A copy is needed because trailing slashes are stripped: an origin ending in "//" loses both,
  // and exactly one is put back before the name.
  std::string origin = webOrigin;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Only unreserved characters stand as they are: a name can neither add a
  // path segment nor a query.
  return origin + "/" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

std::optional<std::string> VaneUser::appProfileURL() const {
  if (username.empty()) return std::nullopt;
  // Encoding keeps the name inside its parameter: "a&b" becomes "a%26b" instead of starting a
  // second one.
  return "quillet://user?screen_name=" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

VaneUser::Affiliation VaneUser::Affiliation::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUser::Affiliation>(decoder, kAffiliationFields);
}
void VaneUser::Affiliation::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kAffiliationFields);
}

VaneUser VaneUser::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUser>(decoder, kVaneUserFields);
}
void VaneUser::encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, kVaneUserFields); }

}  // namespace zorb::models
