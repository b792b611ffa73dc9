/*
 * Maps replies and compositions to event properties. The query type functions reduce a message to
 * one label by testing its traits in a fixed order, so the first match hides the later ones. The
 * attachment functions build lists, and replyEventProperties and sentMessageProperties join these
 * parts into one flat object. Both of these check for a temporary chat first, so that no text,
 * query type or attachments are put in for one.
 */
#include "app/chat/message_analytics.h"

#include <cmath>

#include "app/models/text_utils.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {

using foundation::Json;
using models::Composition;
using models::FileMimeType;
using models::Message;
using models::MessageAttachmentSource;

// The order decides: a reply with both a thinking message and generated images gives "think",
// while responseAnalyticsProperties still calls it "image".
std::string replyQueryType(const Message& reply) {
  if (reply.plumbexPreset == "deep") return "plumbex";
  if (reply.plumbexPreset == "deeper") return "plumbexer";
  if (reply.thinkingMessage) return "think";
  if (!reply.generatedImages.empty()) return "image";
  return "text";
}

namespace {

// A missing type counts as an image, so an attachment without one does not turn the query type
// into "fileUnderstanding".
bool isImageType(const std::optional<FileMimeType>& type) {
  if (!type) return true;
  switch (type->kind()) {
    case FileMimeType::Kind::image_png:
    case FileMimeType::Kind::image_jpg:
    case FileMimeType::Kind::image_webp:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string compositionQueryType(const Composition& composition) {
  const auto& properties = composition.properties;
  // A chosen capability wins over attachments and tools: think with a file attached gives "think".
  if (properties.capability) {
    switch (*properties.capability) {
      case Composition::Properties::Capability::plumbex:
        return "plumbex";
      case Composition::Properties::Capability::plumbexer:
        return "plumbexer";
      case Composition::Properties::Capability::think:
        return "think";
    }
  }
  if (!composition.attachments.empty() || properties.isEditingImage) {
    // Editing is tested first because it can be on with no attachments, and with them it still
    // wins.
    if (properties.isEditingImage) return "editImage";
    for (const auto& attachment : composition.attachments) {
      // One attachment of another type is enough: two PNGs and one such file give
      // "fileUnderstanding".
      if (!isImageType(attachment.mimeType)) return "fileUnderstanding";
    }
    return "imageUnderstanding";
  }
  if (models::isImageGenerationOn(properties.toolOverrides)) return "image";
  return "text";
}

Json replyAttachments(const Message& reply) {
  if (reply.generatedImages.empty()) return nullptr;
  Json list = Json::array();
  for (const auto& image : reply.generatedImages) {
    Json entry = Json::object();
    entry["attachmentType"] = "generatedImage";
    // An image without an address keeps its entry with a null, whereas all_media_urls leaves it
    // out.
    entry["url"] = image.url ? Json(*image.url) : Json(nullptr);
    entry["isModerated"] = image.moderated;
    list.push_back(std::move(entry));
  }
  return list;
}

Json compositionAttachments(const Composition& composition) {
  if (composition.attachments.empty()) return nullptr;
  Json list = Json::array();
  for (const auto& attachment : composition.attachments) {
    Json entry = Json::object();
    const auto& source = attachment.source;
    if (!source) {
      entry["attachmentType"] = "unknown source";
    } else {
      switch (source->which()) {
        case MessageAttachmentSource::Case::platformImage:
          entry["attachmentType"] = "platformImage";
          break;
        case MessageAttachmentSource::Case::photosPickerItem:
          entry["attachmentType"] = "photosPickerItem";
          break;
        case MessageAttachmentSource::Case::fileURL:
          // The label follows the source, not the MIME type, so any attachment that comes as a
          // file URL gets it.
          entry["attachmentType"] = "fileUrlImage";
          entry["fileUrl"] = *source->fileURL();
          break;
        case MessageAttachmentSource::Case::template_:
          entry["attachmentType"] = "unknown source";
          break;
      }
    }
    list.push_back(std::move(entry));
  }
  return list;
}

Json responseAnalyticsProperties(const Message& reply) {
  Json properties = Json::object();
  properties["response_chat_item_id"] = reply.responseID ? Json(*reply.responseID) : Json(nullptr);
  Json urls = Json::array();
  for (const auto& image : reply.generatedImages) {
    if (image.url) urls.push_back(*image.url);
  }
  properties["all_media_urls"] = std::move(urls);
  // An image reply whose pictures have no address yet is still an image reply.
  properties["response_type"] = reply.generatedImages.empty() ? "text" : "image";
  properties["response_model"] = reply.model ? Json(*reply.model) : Json(nullptr);
  return properties;
}

Json replyEventProperties(const Message& reply, bool temporary) {
  Json properties = Json::object();
  if (temporary) {
    properties["temporary"] = true;
    return properties;
  }
  properties["text"] = models::graphemePrefix(reply.message, kAnalyticsTextLength);
  properties["temporary"] = false;
  properties["queryType"] = replyQueryType(reply);
  properties["attachments"] = replyAttachments(reply);
  // Kept in a named value so that it outlives the loop over its items. Its keys differ from those
  // set above, so nothing is overwritten.
  const Json response = responseAnalyticsProperties(reply);
  for (const auto& [key, value] : response.items()) properties[key] = value;
  return properties;
}

Json sentMessageProperties(const Composition& composition, bool temporary, const std::string& conversationID,
                           const std::string& modelMode, const std::string& modelIdentifier) {
  Json properties = Json::object();
  if (temporary) {
    properties["temporary"] = true;
  } else {
    properties["text"] = models::graphemePrefix(composition.text, kAnalyticsTextLength);
    properties["temporary"] = false;
    properties["queryType"] = compositionQueryType(composition);
    properties["attachments"] = compositionAttachments(composition);
  }
  // These four are set for temporary chats too, unlike in replyEventProperties, which returns
  // early.
  properties["conversation_id"] = conversationID;
  properties["conversationID"] = conversationID;
  properties["model_mode"] = modelMode;
  properties["model_identifier"] = modelIdentifier;
  return properties;
}

double lingerTime(models::Date createTime, models::Date now) {
  const double seconds = now.timeIntervalSince(createTime);
  // 1.239 s becomes 123.9, then 123, then 1.23. Truncation goes toward zero, so a `now` slightly
  // before `createTime`, say -0.019 s, gives -0.01.
  return std::trunc(seconds * 100.0) / 100.0;
}

}  // namespace zorb::chat
