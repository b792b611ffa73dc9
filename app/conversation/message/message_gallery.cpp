/*
 * Builds sample screens out of hand-made messages, conversations and attachments, drawn by the
 * same views that show user messages, selectable text and banners. Small helpers make the data,
 * row() pairs a message with a conversation, and page() stacks the rows in a scroll view and puts
 * one MessageServices in their environment. Attachment tiles get their states from a store filled
 * in advance, matched by local id. The list at the end names each screen and points to its
 * builder.
 */
#include <vector>

#include "app/conversation/message/message_gallery.h"

#include "app/chat/assets_manager_error.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/select_view.h"
#include "app/conversation/message/user_message_view.h"
#include "app/conversation/message/voice_quality_banner_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/models/tool_overrides.h"
#include "app/ui/banners/traffic_banner_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

namespace {

// Messages start hydrated, with an empty parent and a creation time of 1 second after the epoch;
// callers change just the field their sample is about.
models::Message userMessage(std::string id, std::string text, std::string parent = "", double created = 1) {
  models::Message m;
  m.localID = std::move(id);
  m.message = std::move(text);
  m.parentLocalID = std::move(parent);
  m.sender = models::Sender::user;
  m.isHydrated = true;
  m.createTime = models::Date::fromUnixSeconds(created);
  return m;
}

models::Conversation conversationOf(std::vector<models::Message> messages) {
  return models::Conversation({.createTime = models::Date{}}, std::move(messages), models::Date{});
}

// The conversation goes in as an argument and the message through the environment, so the two are
// independent: the message need not be one the conversation holds.
Node row(const models::Conversation& c, const models::Message& m) {
  return UserMessageView(c).environmentObject(ZorbMessageViewModel::create(m));
}

// The huge maximum width lets the caption fill the row, which keeps its text at the leading edge
// instead of centred.
Node caption(const std::string& text) {
  return Text(text)
      .font(ui::Font::preferred(ui::TextStyle::caption1))
      .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
      .padding(ui::Edge::leading, 16)
      .maxWidth(1e300, ui::Alignment::leading());
}

// Services set here reach all children, except where a child carries its own MessageServices,
// which is nearer and wins.
Node page(std::vector<Node> children, std::shared_ptr<MessageServices> services) {
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(children))
                        .padding(ui::Edge::top, 8))
      .environmentObject(std::move(services))
      .background(ui::Color::system(ui::SystemColor::systemBackground));
}

// The id is the link to the sample store: a tile shows a loaded or failed file when an asset there
// has the same local id. The type may be left empty.
models::MessageAttachment attachment(std::string id, std::optional<models::FileMimeType> type) {
  models::MessageAttachment a;
  a.localID = std::move(id);
  a.mimeType = std::move(type);
  return a;
}

// A loaded file of the sample store: its id, its type and its text.
struct SampleFile {
  std::string id;
  models::FileMimeType type;
  std::string text;
};

// An attachment store holding one failed asset per given id, so the tiles
// show their error states, and the given files loaded, so theirs show the
// files; any other attachment stays loading.
std::shared_ptr<chat::AssetsManager> sampleStore(const std::vector<std::pair<std::string, Error>>& failures,
                                                 const std::vector<SampleFile>& files) {
  // Static because the store is given the loop's address and outlives this call; a local loop
  // would leave that pointer dangling. Stores made by later calls share it.
  static runtime::MainLoop loop;
  auto store = chat::AssetsManager::create(
      {.loop = &loop, .backend = []() -> std::shared_ptr<backend::ZorbBackendProtocol> { return nullptr; }});
  std::vector<models::Asset> assets;
  for (const auto& [id, error] : failures) {
    // A failed asset has an error but no data or filename, and is typed as a PDF whichever failure
    // it stands for.
    models::Asset asset;
    asset.localID = id;
    asset.mimeType = models::FileMimeType(models::FileMimeType::Kind::pdf);
    asset.error = error;
    assets.push_back(asset);
  }
  for (const SampleFile& file : files) {
    models::Asset asset;
    asset.localID = file.id;
    asset.mimeType = file.type;
    asset.filename = file.id + "." + file.type.fileExtension();
    // Copies the text byte for byte without a terminator, so the note in c1 becomes 26 bytes, and
    // the asset does not depend on the caller's list.
    asset.data = std::vector<std::uint8_t>(file.text.begin(), file.text.end());
    assets.push_back(asset);
  }
  // Sent once, after both loops, so a subscriber never sees a list with the failures but not the
  // files.
  store->assets.send(assets);
  return store;
}

}  // namespace

ui::Node userMessagesScreen() {
  auto services = std::make_shared<MessageServices>();
  const models::Message plain = userMessage("plain", "Can you plan a **three-day** trip to Lisbon with `tram 28`?");
  models::Message imageGen = userMessage("image", "A lighthouse at dusk, painted in watercolour");
  // The properties have to exist before the next line writes through them.
  imageGen.properties = models::Composition::Properties{};
  imageGen.properties->toolOverrides = models::imageGenerationOverrides(true);
  models::Message placeholder = userMessage("placeholder", "");
  placeholder.isHydrated = false;
  const models::Message first = userMessage("v1", "What is a monad?", "", 1);
  const models::Message second = userMessage("v2", "Explain monads like I'm five", "", 2);
  // The two messages share the empty parent and differ in time, 1 and 2, which makes them versions
  // of one prompt. Only the second gets a row.
  const models::Conversation versions = conversationOf({first, second});
  const models::Conversation single = conversationOf({plain});
  return page({caption("Prompt"), row(single, plain), caption("Image generation"), row(single, imageGen),
               caption("Placeholder"), row(single, placeholder), caption("Two versions"), row(versions, second)},
              services);
}

ui::Node userAttachmentsScreen() {
  using Kind = models::FileMimeType::Kind;
  auto services = std::make_shared<MessageServices>();
  using models::FileMimeType;
  const std::vector<SampleFile> files = {
      {"b1", FileMimeType::text("md"), "# Packing list\n\n- Walking shoes\n- A rain jacket\n"},
      {"b2", FileMimeType(Kind::csv), "day,city\n1,Lisbon\n2,Sintra\n3,Cascais\n"},
      {"b3", FileMimeType(Kind::json), "{\"trip\": \"Lisbon\", \"days\": 3}\n"},
      {"c1", FileMimeType::text("txt"), "Notes from the first day.\n"},
      {"c2", FileMimeType(Kind::yaml), "trip: Lisbon\ndays: 3\n"},
      {"c3", FileMimeType(Kind::xml), "<trip city=\"Lisbon\" days=\"3\"/>\n"},
      {"c4", FileMimeType(Kind::toml), "trip = \"Lisbon\"\ndays = 3\n"},
  };
  // The keys must match the attachment ids used below. "broken" is used by both the pair and the
  // group of five, so one failed asset serves several tiles.
  services->assets = sampleStore({{"broken", Error("net", "The file could not be loaded.")},
                                  {"signed-out", chat::AssetsManagerError::notAuthenticated().error()}},
                                 files);
  auto withAttachments = [](std::string id, std::vector<models::MessageAttachment> attachments, std::string text) {
    models::Message m = userMessage(std::move(id), std::move(text));
    m.messageAttachments = std::move(attachments);
    return m;
  };
  // No asset has the id a1, which is what keeps this tile loading.
  const models::Message one = withAttachments("one", {attachment("a1", std::nullopt)}, "What is in this file?");
  const models::Message two = withAttachments("two", {attachment("broken", std::nullopt), attachment("signed-out", std::nullopt)},
                                              "Compare these two");
  // The text is a single space, not an empty string, yet the caption counts it as no text; this
  // row covers blank input.
  const models::Message three =
      withAttachments("three", {attachment("b1", std::nullopt), attachment("b2", std::nullopt), attachment("b3", std::nullopt)}, " ");
  // Four files that load and one that fails. The failing attachment states its type itself, while
  // the others leave theirs empty.
  const models::Message five = withAttachments(
      "five",
      {attachment("c1", std::nullopt), attachment("c2", std::nullopt), attachment("c3", std::nullopt),
       attachment("c4", std::nullopt), attachment("broken", models::FileMimeType(Kind::pdf))},
      "Summarise all five");
  const models::Conversation c = conversationOf({one});
  // A separate copy, so setting the share link leaves c, and the rows built from it, unshared. The
  // same failed pair can then be compared in both settings.
  models::Conversation shared = c;
  shared.shareLinkID = "share";
  return page({caption("One (loading)"), row(c, one), caption("Two (failed, signed out)"), row(c, two),
               caption("Three, no text"), row(c, three), caption("Five"), row(c, five),
               caption("Failed in a shared conversation"), row(shared, two)},
              services);
}

ui::Node selectTextScreen() {
  // The sample mixes a heading, bold, italic, inline code, both list kinds, a quote and a
  // non-ASCII letter, so selection can be tried across each.
  return SelectView(
      "# Packing list\n\nBring **layers**: the wind off the *Tagus* is cold.\n\n- Walking shoes\n- A rain jacket\n"
      "- `EUR` in coins for the tram\n\n1. Alfama\n2. Belém\n\n> Tip: go early.");
}

ui::Node messageBannersScreen() {
  auto services = std::make_shared<MessageServices>();
  // The main screen model has to be made before the session is stored in it. "Breeze" is the name
  // meant for the first voice-quality banner.
  services->mainScreen = std::make_shared<MainScreenModel>();
  services->mainScreen->previousVoiceSession = {std::nullopt, "Breeze", "c1"};
  // No voice session is set on this one. Attached directly to the last banner, it takes the place
  // of the page's services there and gives the case without a name.
  auto anonymous = std::make_shared<MessageServices>();
  // The side insets of 16 line banners up with the captions. The voice-quality banners add 8 more
  // on top, so they sit 6 + 8 = 14 points below their caption.
  auto placed = [](Node banner) { return banner.padding(ui::EdgeInsets{6, 16, 6, 16}); };
  return page({caption("Traffic"),
               placed(appui::TrafficBannerView({.screen = "chat",
                                         .icon = "exclamationmark.triangle",
                                         .title = "We're seeing heavy traffic. [Status](https://status.example.com)"})),
               caption("Update"),
               placed(UpdateBannerView({.latest = "2.0"}, {.storePageAddress = "https://apps.example.com/app/zorb"})),
               caption("Voice quality, with a name"), placed(VoiceQualityBannerView({})).padding(ui::Edge::top, 8),
               caption("Voice quality, without"),
               placed(VoiceQualityBannerView({})).padding(ui::Edge::top, 8).environmentObject(anonymous)},
              services);
}

// The builders are listed as functions and not called here, so making the list creates no stores
// or views; a screen's data is made when its builder runs.
std::vector<ui::SampleScreen> messageSampleScreens() {
  return {
      {"user-messages", conversation::message::userMessagesScreen,
       "every kind of user bubble at once"},
      {"user-attachments", conversation::message::userAttachmentsScreen,
       "every attachment arrangement with loading and error tiles at once"},
      {"select-text", conversation::message::selectTextScreen,
       "the select-text sheet of the declarative message views; the assembled app's transcript cells offer Copy and Edit, no Select Text"},
      {"message-banners", conversation::message::messageBannersScreen,
       "the traffic, update and voice-quality banners at once"},
  };
}

}  // namespace zorb::conversation::message
