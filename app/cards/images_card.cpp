/*
 * Reads and writes the image-search card through two tables that tie each JSON key to a member.
 * Decoding and encoding of a type share its table, so the two directions can't drift apart in
 * their keys.
 */
#include "app/cards/images_card.h"

#include "app/models/card_time_coding.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::cards {

namespace {

using foundation::field;

// A member added to ImageItem is neither read nor written until it has an entry here.
constexpr auto kImageItemFields = foundation::jsonFields(
    field("thumbnail", &ImageItem::thumbnail),
    field("source", &ImageItem::source),
    field("title", &ImageItem::title),
    field("link", &ImageItem::link),
    field("original", &ImageItem::original),
    field("original_width", &ImageItem::originalWidth),
    field("original_height", &ImageItem::originalHeight));

// Keys are spelled as in the JSON, which mixes styles ("cardType" beside "chunk_div").
// "created_at" alone needs codedField, because its date goes through CardTimeCoding.
constexpr auto kImagesCardFields = foundation::jsonFields(
    field("id", &ImagesCard::id),
    field("cardType", &ImagesCard::cardType),
    field("query", &ImagesCard::query),
    field("data", &ImagesCard::data),
    foundation::codedField<models::CardTimeCoding>("created_at", &ImagesCard::createdAt),
    field("chunk_div", &ImagesCard::chunkDiv),
    field("header", &ImagesCard::header),
    field("num_items_to_render", &ImagesCard::numItemsToRender),
    field("images", &ImagesCard::images));

}  // namespace

ImageItem ImageItem::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageItem>(decoder, kImageItemFields);
}

void ImageItem::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kImageItemFields);
}

ImagesCard ImagesCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImagesCard>(decoder, kImagesCardFields);
}

void ImagesCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kImagesCardFields);
}

}  // namespace zorb::cards
