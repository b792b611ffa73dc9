// The payloads of the answer cards that reply views read: a generated image
// in progress, a cited source, social-network posts and users. A minimal
// set, until the answer-card models bring every card kind with its full
// decoding; they replace this header.
//
// Plain values; any thread.
//
//   ZorbCard card{.id = "c1", .cardType = "citation_card", .variant = "citation_card",
//                 .payload = makeCardPayload(CitationCard{"c1", "citation_card", "https://example.com"})};
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "app/models/post.h"
#include "platform/runtime/result.h"

namespace zorb::models {

struct ImageGenerationChunk {
  std::optional<std::string> imageUUID;
  std::optional<std::string> imageURL;
  std::optional<std::string> imagePrompt;
  // Percent, 0 to 100.
  std::optional<double> progress;
  std::optional<bool> moderated;
  friend bool operator==(const ImageGenerationChunk&, const ImageGenerationChunk&) = default;
  static ImageGenerationChunk decode(const foundation::Decoder& decoder);
};

struct ImageGenerationCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<Date> createdAt;
  std::optional<ImageGenerationChunk> imageChunk;
  friend bool operator==(const ImageGenerationCard&, const ImageGenerationCard&) = default;
  static ImageGenerationCard decode(const foundation::Decoder& decoder);
};

struct CitationCard {
  std::string id;
  std::string cardType;
  // The source's address as the card holds it; not checked.
  std::string url;
  friend bool operator==(const CitationCard&, const CitationCard&) = default;
  static CitationCard decode(const foundation::Decoder& decoder);
};

struct VanePostsCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  // Kept as the text the card holds.
  std::optional<std::string> createdAt;
  std::optional<std::vector<Post>> posts;
  static VanePostsCard decode(const foundation::Decoder& decoder);
};

struct VaneUser {
  enum class VerifiedType { blue, grey, business };
  struct Affiliation {
    std::optional<std::string> description;
    std::optional<std::string> badgeUrl;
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
};

struct VaneUsersCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<std::string> createdAt;
  std::optional<std::vector<VaneUser>> users;
  static VaneUsersCard decode(const foundation::Decoder& decoder);
};

using ZorbCardPayload = std::variant<ImageGenerationCard, CitationCard, VanePostsCard, VaneUsersCard>;

struct ZorbCard;

// One answer card from its JSON text, as the server sends it: the envelope
// ("id", "cardType", "created_at" as yyyy-MM-ddTHH:mm:ss.SSSSSS in UTC, a
// trailing "Z" allowed; absent gives `now`) and, for the four kinds above,
// their payloads read from the same object ("image_chunk" with "imageUuid",
// "imageUrl", "progress", "moderated"; "url"; "vaneposts"; "vaneusers"). Other
// known card types decode without a payload; an unknown type, text that is
// not an object, or a payload of the wrong shape is an error, and nothing
// of the card is kept.
Result<ZorbCard> parseZorbCard(std::string_view json, Date now);

inline std::shared_ptr<const ZorbCardPayload> makeCardPayload(ZorbCardPayload payload) {
  return std::make_shared<const ZorbCardPayload>(std::move(payload));
}

}  // namespace zorb::models
