#include "app/cards/images_card.h"

#include "app/models/answer_card_payloads.h"
#include "platform/foundation/json_coding.h"

namespace zorb::cards {

ImageItem ImageItem::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ImageItem i;
  i.thumbnail = d.require<std::string>("thumbnail");
  i.source = d.require<std::string>("source");
  i.title = d.require<std::string>("title");
  i.link = d.require<std::string>("link");
  i.original = d.require<std::string>("original");
  i.originalWidth = d.require<std::int64_t>("original_width");
  i.originalHeight = d.require<std::int64_t>("original_height");
  return i;
}

void ImageItem::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("thumbnail", thumbnail);
  e.set("source", source);
  e.set("title", title);
  e.set("link", link);
  e.set("original", original);
  e.set("original_width", originalWidth);
  e.set("original_height", originalHeight);
}

ImagesCard ImagesCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ImagesCard c;
  c.id = d.require<std::string>("id");
  c.cardType = d.require<std::string>("cardType");
  c.query = d.optional<std::string>("query");
  c.data = d.optional<std::string>("data");
  c.createdAt = models::decodeCardTime(d, "created_at");
  c.chunkDiv = d.require<std::string>("chunk_div");
  c.header = d.optional<std::string>("header");
  c.numItemsToRender = d.require<std::int64_t>("num_items_to_render");
  c.images = d.require<std::vector<ImageItem>>("images");
  return c;
}

void ImagesCard::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("cardType", cardType);
  e.setIfPresent("query", query);
  e.setIfPresent("data", data);
  if (createdAt) e.set("created_at", models::cardTimeText(*createdAt));
  e.set("chunk_div", chunkDiv);
  e.setIfPresent("header", header);
  e.set("num_items_to_render", numItemsToRender);
  e.set("images", images);
}

}  // namespace zorb::cards
