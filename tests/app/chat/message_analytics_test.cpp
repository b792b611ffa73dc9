/*
 * Checks the functions that turn chat messages and compositions into analytics values, by building
 * small inputs in memory and comparing the results. The first two tests pin the query type, a
 * single word chosen by ordered rules, for a reply and for an outgoing composition. The next three
 * cover the JSON property sets, including what is withheld when the chat is temporary. Several of
 * them compare the dumped JSON text, so an extra, missing or reordered key fails as well as a
 * wrong value. The last test covers the rounding of a time span.
 */
#include "app/chat/message_analytics.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"

namespace zorb::chat {
namespace {

using foundation::Json;
using models::Composition;
using models::FileMimeType;
using models::Message;
using models::MessageAttachment;
using models::MessageAttachmentSource;

// Both parts are optional because an unset type and an unset source each have their own expected
// outcome below. The local id is the same for each attachment, so no case may depend on telling
// attachments apart by it.
MessageAttachment attachment(std::optional<FileMimeType> type, std::optional<MessageAttachmentSource> source = {}) {
  MessageAttachment a;
  a.localID = "a";
  a.mimeType = std::move(type);
  a.source = std::move(source);
  return a;
}

// The messages overlap on purpose: a preset together with thinking, then thinking together with an
// image. Swapping two rules therefore changes a result, which inputs matching a single rule would
// not reveal.
TEST(MessageAnalyticsTest, ReplyQueryTypeTakesTheFirstRuleThatApplies) {
  Message deepWithThinking;
  deepWithThinking.plumbexPreset = "deep";
  deepWithThinking.thinkingMessage = "hmm";
  EXPECT_EQ(replyQueryType(deepWithThinking), "plumbex");
  Message deeper;
  deeper.plumbexPreset = "deeper";
  EXPECT_EQ(replyQueryType(deeper), "plumbexer");
  Message thinking;
  // Empty but set: the presence of a thinking message decides, not its content. Testing for
  // emptiness instead would make this reply "image".
  thinking.thinkingMessage = "";
  thinking.generatedImages.push_back({.id = "0"});
  EXPECT_EQ(replyQueryType(thinking), "think");
  Message image;
  image.generatedImages.push_back({.id = "0"});
  EXPECT_EQ(replyQueryType(image), "image");
  EXPECT_EQ(replyQueryType(Message{}), "text");
}

TEST(MessageAnalyticsTest, CompositionQueryTypeClassifiesCapabilitiesAttachmentsAndImageRequests) {
  const FileMimeType png(FileMimeType::Kind::image_png);
  const FileMimeType pdf(FileMimeType::Kind::pdf);
  static const struct {
    const char* name;
    std::function<void(Composition&)> setUp;
    const char* expected;
  } cases[] = {
      {"think wins over attachments",
       [&](Composition& c) {
         // The capability is looked at before the attachments, so the PDF does not turn this into
         // "fileUnderstanding".
         c.properties.capability = Composition::Properties::Capability::think;
         c.attachments.push_back(attachment(pdf));
       },
       "think"},
      {"a PDF and a PNG", [&](Composition& c) { c.attachments = {attachment(pdf), attachment(png)}; },
       "fileUnderstanding"},
      {"two PNGs", [&](Composition& c) { c.attachments = {attachment(png), attachment(png)}; },
       "imageUnderstanding"},
      {"untyped counts as image", [&](Composition& c) { c.attachments = {attachment(std::nullopt)}; },
       "imageUnderstanding"},
      {"editing an image", [&](Composition& c) {
         // The editing flag outranks the attached PDF.
         c.properties.isEditingImage = true;
         c.attachments = {attachment(pdf)};
       },
       "editImage"},
      {"image switch on", [&](Composition& c) { c.properties.toolOverrides.imageGen = true; }, "image"},
      {"image switch off", [&](Composition& c) { c.properties.toolOverrides.imageGen = false; }, "text"},
      {"plain", [](Composition&) {}, "text"},
  };
  for (const auto& c : cases) {
    // A new composition for each case, so that flags and attachments set by one row cannot reach
    // the next.
    Composition composition;
    c.setUp(composition);
    EXPECT_EQ(compositionQueryType(composition), c.expected) << c.name;
  }
}

TEST(MessageAnalyticsTest, ReplyPropertiesCutTheTextAndListGeneratedImages) {
  Message reply;
  // 300 characters are longer than the limit, so the cut to 255 is visible.
  reply.message = std::string(300, 'x');
  reply.responseID = "r1";
  reply.generatedImages.push_back({.id = "0", .url = "https://img/0.png", .moderated = false});
  reply.generatedImages.push_back({.id = "1", .moderated = true});
  Json properties = replyEventProperties(reply, false);
  EXPECT_EQ(properties["text"].get<std::string>().size(), 255u);
  EXPECT_EQ(properties["temporary"], false);
  EXPECT_EQ(properties["queryType"], "image");
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(properties["attachments"].size(), 2u);
  EXPECT_EQ(properties["attachments"][0]["url"], "https://img/0.png");
  // An image without an address keeps its place in the list with a null url, unlike in
  // all_media_urls, which leaves it out.
  EXPECT_TRUE(properties["attachments"][1]["url"].is_null());
  EXPECT_EQ(properties["attachments"][1]["isModerated"], true);
  EXPECT_EQ(properties["response_chat_item_id"], "r1");
  EXPECT_EQ(properties["response_type"], "image");

  // Without generated images the value reads as null, not as an empty array.
  EXPECT_TRUE(replyEventProperties(Message{}, false)["attachments"].is_null());
  // The same reply with its text, images and response id is reduced to the flag alone once the
  // chat is temporary.
  EXPECT_EQ(replyEventProperties(reply, true).dump(), R"({"temporary":true})");
}

TEST(MessageAnalyticsTest, ResponsePropertiesAlwaysHoldTheirFourKeys) {
  Message unaddressed;
  // An image without an address still makes the type "image", although the list of addresses stays
  // empty.
  unaddressed.generatedImages.push_back({.id = "0"});
  Message mixed;
  mixed.responseID = "r7";
  mixed.model = "zorb-3";
  // Image 0 has no address and is skipped; 1 and 2 keep their order.
  mixed.generatedImages.push_back({.id = "0"});
  mixed.generatedImages.push_back({.id = "1", .url = "https://img/1.png"});
  mixed.generatedImages.push_back({.id = "2", .url = "https://img/2.png"});
  struct Case {
    const char* name;
    Message reply;
    const char* expected;
  } cases[] = {
      {"plain text", Message{},
       R"({"response_chat_item_id":null,"all_media_urls":[],"response_type":"text","response_model":null})"},
      {"images without addresses", unaddressed,
       R"({"response_chat_item_id":null,"all_media_urls":[],"response_type":"image","response_model":null})"},
      {"addressed images in order", mixed,
       R"({"response_chat_item_id":"r7","all_media_urls":["https://img/1.png","https://img/2.png"],)"
       R"("response_type":"image","response_model":"zorb-3"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(responseAnalyticsProperties(c.reply).dump(), c.expected) << c.name;
}

TEST(MessageAnalyticsTest, SentPropertiesDescribeTheCompositionUnlessTheChatIsTemporary) {
  Composition composition;
  composition.text = "hello";
  // The MIME type is unset in both attachments, so the attachmentType values differ through the
  // source alone.
  composition.attachments.push_back(attachment(std::nullopt, MessageAttachmentSource::fileURL("file:///a.pdf")));
  composition.attachments.push_back(attachment(std::nullopt));
  Json sent = sentMessageProperties(composition, false, "c1", "fast", "zorb-3");
  EXPECT_EQ(sent["text"], "hello");
  EXPECT_EQ(sent["attachments"][0]["attachmentType"], "fileUrlImage");
  EXPECT_EQ(sent["attachments"][0]["fileUrl"], "file:///a.pdf");
  EXPECT_EQ(sent["attachments"][1]["attachmentType"], "unknown source");
  EXPECT_EQ(sent["conversation_id"], "c1");
  // The same id goes out under both spellings of the key, in temporary chats too.
  EXPECT_EQ(sent["conversationID"], "c1");

  // Text and attachments disappear, while the conversation id and the model stay.
  Json temporary = sentMessageProperties(composition, true, "c1", "fast", "zorb-3");
  EXPECT_EQ(temporary.dump(),
            R"({"temporary":true,"conversation_id":"c1","conversationID":"c1","model_mode":"fast","model_identifier":"zorb-3"})");
}

// Cut, not rounded: 12.3456 seconds are 1234.56 hundredths, which become 1234 and so 12.34, where
// rounding would give 12.35. Likewise 0.009 gives 0.0 and not 0.01.
TEST(MessageAnalyticsTest, LingerTimeIsTruncatedToHundredths) {
  const auto start = models::Date::fromUnixSeconds(1000);
  EXPECT_DOUBLE_EQ(lingerTime(start, start.addingTimeInterval(12.3456)), 12.34);
  EXPECT_DOUBLE_EQ(lingerTime(start, start.addingTimeInterval(0.009)), 0.0);
}

}  // namespace
}  // namespace zorb::chat
