#include "app/models/answer_card_payloads.h"

#include <algorithm>
#include <iterator>

#include "app/models/zorb_card.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::models {

std::optional<std::string> VaneUser::profileURL(const std::string& webOrigin) const {
  if (username.empty()) return std::nullopt;
  if (webOrigin.rfind("https://", 0) != 0 && webOrigin.rfind("http://", 0) != 0) return std::nullopt;
  std::string origin = webOrigin;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Only unreserved characters stand as they are: a name can neither add a
  // path segment nor a query.
  return origin + "/" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

std::optional<std::string> VaneUser::appProfileURL() const {
  if (username.empty()) return std::nullopt;
  return "quillet://user?screen_name=" + foundation::percentEncode(username, foundation::UrlCharacterSet::unreserved());
}

ImageGenerationChunk ImageGenerationChunk::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ImageGenerationChunk c;
  c.imageUUID = d.optional<std::string>("imageUuid");
  c.imageURL = d.optional<std::string>("imageUrl");
  if (auto prompt = d.at("imagePrompt")) {
    foundation::KeyedDecoder p(*prompt);
    if (!prompt->isNull()) c.imagePrompt = p.optional<std::string>("prompt");
  }
  c.progress = d.optional<double>("progress");
  c.moderated = d.optional<bool>("moderated");
  return c;
}

ImageGenerationCard ImageGenerationCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ImageGenerationCard c;
  c.id = d.require<std::string>("id");
  c.cardType = d.require<std::string>("cardType");
  c.query = d.optional<std::string>("query");
  c.data = d.optional<std::string>("data");
  c.createdAt = d.optional<Date>("created_at");
  c.imageChunk = d.optional<ImageGenerationChunk>("image_chunk");
  return c;
}

CitationCard CitationCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  CitationCard c;
  c.id = d.require<std::string>("id");
  c.cardType = d.require<std::string>("cardType");
  c.url = d.require<std::string>("url");
  return c;
}

VaneUser VaneUser::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  VaneUser u;
  u.id = d.require<std::string>("id");
  u.name = d.require<std::string>("name");
  u.username = d.require<std::string>("username");
  u.profile_image_url = d.optional<std::string>("profile_image_url");
  u.profile_banner_url = d.optional<std::string>("profile_banner_url");
  u.verified = d.require<bool>("verified");
  if (std::optional<std::string> type = d.optional<std::string>("verified_type")) {
    if (*type == "blue") {
      u.verified_type = VerifiedType::blue;
    } else if (*type == "grey") {
      u.verified_type = VerifiedType::grey;
    } else if (*type == "business") {
      u.verified_type = VerifiedType::business;
    } else {
      d.fail("verified_type", foundation::CodingErrorKind::kDataCorrupted, "Unknown verified type: " + *type);
    }
  }
  if (auto affiliation = d.at("affiliation"); affiliation && !affiliation->isNull()) {
    foundation::KeyedDecoder a(*affiliation);
    u.affiliation = Affiliation{a.optional<std::string>("description"), a.optional<std::string>("badge_url")};
  }
  return u;
}

VanePostsCard VanePostsCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  VanePostsCard c;
  c.id = d.require<std::string>("id");
  c.cardType = d.require<std::string>("cardType");
  c.query = d.optional<std::string>("query");
  c.data = d.optional<std::string>("data");
  c.createdAt = d.optional<std::string>("created_at");
  c.posts = d.optional<std::vector<Post>>("vaneposts");
  return c;
}

VaneUsersCard VaneUsersCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  VaneUsersCard c;
  c.id = d.require<std::string>("id");
  c.cardType = d.require<std::string>("cardType");
  c.query = d.optional<std::string>("query");
  c.data = d.optional<std::string>("data");
  c.createdAt = d.optional<std::string>("created_at");
  c.users = d.optional<std::vector<VaneUser>>("vaneusers");
  return c;
}

namespace {

// The envelope's own keys.
struct Envelope {
  std::string id;
  std::string cardType;
  std::optional<std::string> createdAt;
  static Envelope decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    return {d.require<std::string>("id"), d.require<std::string>("cardType"), d.optional<std::string>("created_at")};
  }
};

constexpr std::string_view kKnownTypes[] = {"sports_card",    "weather_card",          "places_card",
                                            "finance_card",   "images_card",           "image_generation_card",
                                            "vane_posts_card", "vane_users_card",      "citation_card"};

template <class T>
Result<std::shared_ptr<const ZorbCardPayload>> payload(std::string_view json, foundation::DateCoding dates) {
  foundation::JsonDecoder decoder({.dates = dates});
  Result<T> decoded = decoder.decode<T>(json);
  if (!decoded) return decoded.error();
  return makeCardPayload(std::move(*decoded));
}

}  // namespace

Result<ZorbCard> parseZorbCard(std::string_view json, Date now) {
  Result<Envelope> envelope = foundation::JsonDecoder().decode<Envelope>(json);
  if (!envelope) return Error("card", "couldNotDecode: " + envelope.error().describe());
  if (std::find(std::begin(kKnownTypes), std::end(kKnownTypes), envelope->cardType) == std::end(kKnownTypes)) {
    return Error("card", "unimplemented: Unimplemented card: " + envelope->cardType);
  }
  ZorbCard card{.id = envelope->id, .cardType = envelope->cardType, .createdAt = now, .variant = envelope->cardType};
  if (envelope->createdAt) {
    std::string text = *envelope->createdAt;
    if (!text.empty() && text.back() == 'Z') text.pop_back();
    // yyyy-MM-ddTHH:mm:ss.SSSSSS, in UTC.
    std::optional<Date> date = text.size() == 26 ? foundation::parseIso8601(text + "Z", foundation::FractionalSeconds::kRequired)
                                                 : std::nullopt;
    if (!date) return Error("card", "Invalid date format: " + *envelope->createdAt);
    card.createdAt = *date;
  }
  Result<std::shared_ptr<const ZorbCardPayload>> decoded = std::shared_ptr<const ZorbCardPayload>();
  const std::string& type = card.cardType;
  if (type == "image_generation_card") {
    decoded = payload<ImageGenerationCard>(json, foundation::DateCoding::kIso8601);
  } else if (type == "citation_card") {
    decoded = payload<CitationCard>(json, foundation::DateCoding::kSecondsSinceReferenceDate);
  } else if (type == "vane_posts_card") {
    decoded = payload<VanePostsCard>(json, foundation::DateCoding::kIso8601);
  } else if (type == "vane_users_card") {
    decoded = payload<VaneUsersCard>(json, foundation::DateCoding::kSecondsSinceReferenceDate);
  }
  if (!decoded) return Error("card", "couldNotDecode: " + decoded.error().describe());
  card.payload = std::move(*decoded);
  return card;
}

}  // namespace zorb::models
