// The payloads of the answer cards that the reply views below the card
// library read: a generated image in progress, a cited source, social-network
// posts and users. Each decodes from the whole card object (the envelope's
// "id", "cardType" and "created_at" sit beside its own keys) and encodes
// into one object of the same shape, absent values left out. The card
// envelope and the other payloads live in app/cards.
//
// Plain values; any thread.
//
//   Result<CitationCard> c = foundation::JsonDecoder().decode<CitationCard>(
//       R"({"id":"c1","cardType":"citation_card","url":"https://example.com"})");
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "app/models/hasher.h"
#include "app/models/post.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/result.h"

namespace zorb::models {

// The text form of a card's creation time: yyyy-MM-dd'T'HH:mm:ss.SSSSSS in
// UTC, no zone designator, Gregorian calendar, ASCII digits. None for any
// other text (a missing fraction, a zone, an impossible date).
std::optional<Date> cardTimeFromText(std::string_view text);
// The same form, to the microsecond.
std::string cardTimeText(Date date);
// Reads `key` as an optional card time: absent or null gives none; a value
// that is not a string, or a string of another form, fails the run with a
// data-corrupted "Invalid date format: <text>".
std::optional<Date> decodeCardTime(const foundation::KeyedDecoder& d, std::string_view key);

struct ImageGenerationChunkPrompt {
  std::optional<std::string> modelName;
  std::optional<std::string> prompt;
  std::optional<std::string> upsampledPrompt;
  friend bool operator==(const ImageGenerationChunkPrompt&, const ImageGenerationChunkPrompt&) = default;
  static ImageGenerationChunkPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ImageGenerationChunk {
  std::optional<std::string> imageUUID;
  std::optional<std::string> imageURL;
  std::optional<ImageGenerationChunkPrompt> imagePrompt;
  // Percent, 0 to 100.
  std::optional<double> progress;
  std::optional<bool> moderated;
  friend bool operator==(const ImageGenerationChunk&, const ImageGenerationChunk&) = default;
  static ImageGenerationChunk decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// The image-generation payload. Its "created_at" is read and written in the
// card's own creation-time form (as the envelope reads it), not under the
// decoder's date rule.
struct ImageGenerationCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<Date> createdAt;
  std::optional<ImageGenerationChunk> imageChunk;
  friend bool operator==(const ImageGenerationCard&, const ImageGenerationCard&) = default;
  static ImageGenerationCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct CitationCard {
  std::string id;
  std::string cardType;
  // The source's address as the card holds it; not checked.
  std::string url;
  friend bool operator==(const CitationCard&, const CitationCard&) = default;
  static CitationCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct VanePostsCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  // Kept as the text the card holds.
  std::optional<std::string> createdAt;
  std::optional<std::vector<Post>> posts;
  friend bool operator==(const VanePostsCard&, const VanePostsCard&) = default;
  static VanePostsCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct VaneUser {
  enum class VerifiedType { blue, grey, business };
  struct Affiliation {
    std::optional<std::string> description;
    std::optional<std::string> badgeUrl;
    friend bool operator==(const Affiliation&, const Affiliation&) = default;
    static Affiliation decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };
  std::string id;
  std::string name;
  std::string username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_banner_url;
  bool verified = false;
  std::optional<VerifiedType> verified_type;
  std::optional<Affiliation> affiliation;

  // The profile's web address: `webOrigin`, "/", the user name
  // percent-encoded as one path segment; none for an empty user name or an
  // origin that is not an http(s) origin.
  std::optional<std::string> profileURL(const std::string& webOrigin) const;
  // The social network's app link for the user, the user name
  // percent-encoded as a query value; none for an empty user name.
  std::optional<std::string> appProfileURL() const;

  static VaneUser decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  // All eight fields compare; the hash feeds `id` alone.
  friend bool operator==(const VaneUser&, const VaneUser&) = default;
  void hashInto(Hasher& h) const { h.combine(id); }
};

struct VaneUsersCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<std::string> createdAt;
  std::optional<std::vector<VaneUser>> users;
  friend bool operator==(const VaneUsersCard&, const VaneUsersCard&) = default;
  static VaneUsersCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
