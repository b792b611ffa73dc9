// ImagesCard: the image-search answer card, a gallery of images found for a
// query, each an ImageItem with its preview, full image, size and page.
//
// Decodes from the whole card object; every key of an ImageItem is required
// and one bad item fails the card. "created_at" is read and written in the
// card's creation-time form (see cardTimeFromText). Addresses stay strings.
// Plain values; any thread.
//
//   Result<ImagesCard> c = foundation::JsonDecoder().decode<ImagesCard>(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::cards {

struct ImageItem {
  std::string thumbnail;
  std::string source;
  std::string title;
  std::string link;
  std::string original;
  std::int64_t originalWidth = 0;
  std::int64_t originalHeight = 0;

  static ImageItem decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ImagesCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<models::Date> createdAt;
  std::string chunkDiv;
  std::optional<std::string> header;
  std::int64_t numItemsToRender = 0;
  std::vector<ImageItem> images;

  static ImagesCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::cards
