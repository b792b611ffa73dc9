// The card dispatcher: each kind reaches the view its app's card views hold
// for it, image-generation and citation cards show nothing whatever is held,
// and the equality gate keeps a shown card only while its id and type stay.
#include "app/cards/zorb_card_view.h"

#include <gtest/gtest.h>

#include "app/cards/card_kind.h"
#include "app/cards/zorb_card_decoder.h"
#include "app/cards/zorb_card_kind.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_fields.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;

models::ZorbCard card(std::string id, std::string type, std::string payload = "first") {
  models::ZorbCard c;
  c.id = std::move(id);
  // The type is copied here and moved on the next line. In the other order cardType would be
  // copied from a moved-from string.
  c.cardType = type;
  c.variant = std::move(type);
  c.payload = models::makeCardPayload(std::move(payload));
  return c;
}

// Shows "<prefix><type> <id> <payload>" for every kind, so a test sees
// which builder ran and with which card.
std::shared_ptr<const CardViews> labels(std::string prefix = "") {
  // Both the image-generation and the citation kind get a builder too, so when they show nothing
  // it is the dispatcher's choice and not a gap in the views.
  auto views = std::make_shared<CardViews>();
  for (const char* type : {"sports_card", "weather_card", "places_card", "finance_card",
                           "vane_posts_card", "vane_users_card", "image_generation_card", "citation_card"}) {
    // The prefix is captured by value because the builder runs long after this function has
    // returned.
    views->add(type, [prefix](const models::ZorbCard& c) {
      // A payload that is not a string comes back as null and is drawn as empty text, so the label
      // then ends in a space.
      const std::string* payload = c.payloadAs<std::string>();
      return Text(prefix + c.cardType + " " + c.id + " " + (payload ? *payload : std::string()));
    });
  }
  return views;
}

TEST(ZorbCardViewTest, EachKindReachesItsViewAndInlineKindsShowNothing) {
  const auto views = labels();
  struct Case {
    const char* type;
    bool shown;
  };
  // The last row has no builder in labels(), unlike the two inline kinds above it, which have one
  // that must not be used.
  const Case cases[] = {
      {"sports_card", true},    {"weather_card", true},       {"places_card", true},
      {"finance_card", true},   {"vane_posts_card", true},
      {"vane_users_card", true}, {"image_generation_card", false}, {"citation_card", false},
      {"unknown_card", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // This call takes a plain pointer, so the shared views above must outlive the node. The view
    // further down takes the shared pointer itself.
    const ui::Node node = zorbCardContent(card("c1", c.type), views.get());
    EXPECT_EQ(node.impl().kind != ui::NodeKind::empty, c.shown);
    // A hidden kind has no label to look for, so its row ends after the check on the node kind.
    if (!c.shown) continue;
    ui::TestApp app;
    app.setRoot(ZorbCardView(card("c1", c.type), views));
    app.advance(0.1);
    EXPECT_NE(app.find(ui::byText(std::string(c.type) + " c1 first")), nullptr) << app.dump();
  }
}

TEST(ZorbCardViewTest, EachAppsCardsAreDrawnByItsOwnViews) {
  const auto first = labels("first: ");
  const auto second = labels("second: ");
  ui::TestApp app;
  // The three cards share one type and differ by id, so each label tells both the card and the
  // views that drew it. The third is given no views at all.
  app.setRoot(VStack({ZorbCardView(card("c1", "vane_users_card"), first), ZorbCardView(card("c2", "vane_users_card"), second),
                      ZorbCardView(card("c3", "vane_users_card"))}));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("first: vane_users_card c1 first")), nullptr) << app.dump();
  EXPECT_NE(app.find(ui::byText("second: vane_users_card c2 first")), nullptr) << app.dump();
  EXPECT_EQ(app.find(ui::byText("vane_users_card c3 first")), nullptr) << "without views only the library's own kinds show";
}

// A kind the library has never heard of, added with one registration.
struct RecipeCard {
  std::string title;
  // The date is optional, so the field table has to handle a recipe without one.
  std::optional<models::Date> madeOn;
  static RecipeCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// One table serves both directions, so decoding and encoding can't drift apart. Its order is also
// the order of the written keys: title, then madeOn, as the expected JSON further down shows.
constexpr auto kRecipeCardFields = foundation::jsonFields(foundation::field("title", &RecipeCard::title),
                                                          foundation::field("madeOn", &RecipeCard::madeOn));
RecipeCard RecipeCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<RecipeCard>(decoder, kRecipeCardFields);
}
void RecipeCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kRecipeCardFields);
}

// What the recipe card's view reads from the app: the name of the kitchen.
struct Kitchen {
  std::string name;
};

TEST(ZorbCardViewTest, AKindRegisteredInOneCallIsKnownDecodedEncodedShownAndListsItsLooks) {
  registerCardKind({.typeString = "recipe_card",
                    .dates = foundation::DateCoding::kSecondsSinceReferenceDate,
                    .coder = makeCardPayloadCoder<RecipeCard>(),
                    .view = [](const models::ZorbCard& c) {
                      // The title is copied out of the card before the component is built, so the
                      // inner closure holds no reference to the card. The dereference relies on
                      // the payload being a RecipeCard, which this kind's coder produces.
                      return Component([title = c.payloadAs<RecipeCard>()->title](ui::BuildContext& ctx) {
                        // The kitchen is looked up while the component builds, not at
                        // registration, so one registered view can give a different text in each
                        // app.
                        std::shared_ptr<Kitchen> kitchen = ctx.environmentObject<Kitchen>();
                        return Text("Recipe: " + title + " in " + (kitchen ? kitchen->name : std::string("no kitchen")));
                      });
                    },
                    .variants = [](const models::ZorbCard&) {
                      // The empty first entry is the card as it first shows. The second is reached
                      // by one tap and names no way back, which is what lasts() reports below.
                      return std::vector<CardVariant>{{}, {.suffix = "-steps", .taps = {"recipe.steps"}}};
                    }});
  const ZorbCardKindInfo* kind = zorbCardKind("recipe_card");
  // This has to stop the test, since the next line dereferences the pointer.
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->kind, ZorbCardKind::registered);
  EXPECT_EQ(zorbCardKind("places_card")->kind, ZorbCardKind::placeCard) << "built-in kinds keep their entries";

  // The payload is read under the kind's own date rule: seconds since 2001.
  const ZorbCardDecoder decoder;
  // The text carries no created_at, so the time passed as the second argument stands in for it.
  // That is why the encoded card below says 1970-01-01.
  const std::string text = R"({"id":"r1","cardType":"recipe_card","title":"Soup","madeOn":86400})";
  Result<models::ZorbCard> card = decoder.fromJSONString(text, models::Date::fromUnixSeconds(0));
  ASSERT_TRUE(card.ok()) << card.error().describe();
  // 86400 seconds are one day, so the date is 2 January 2001. Read as Unix time the same number
  // would give 2 January 1970.
  EXPECT_EQ(card->payloadAs<RecipeCard>()->madeOn, models::Date::fromReferenceSeconds(86400));
  Result<models::ZorbCard> iso = decoder.fromJSONString(
      R"({"id":"r2","cardType":"recipe_card","title":"T","madeOn":"x"})", models::Date::fromUnixSeconds(0));
  EXPECT_FALSE(iso.ok()) << "a date in another form is the payload's error";
  Result<std::string> written = decoder.encode(*card);
  ASSERT_TRUE(written.ok()) << written.error().describe();
  // Two date forms meet in one object: created_at is written as text, while madeOn follows the
  // kind's rule and stays a number. It went in as 86400 and comes out as 86400.0.
  EXPECT_EQ(
      *written,
      R"({"id":"r1","cardType":"recipe_card","created_at":"1970-01-01T00:00:00.000000","title":"Soup","madeOn":86400.0})");

  // The looks a person reaches, as the kind lists them; a kind that lists
  // none has the card as it first shows.
  const std::vector<CardVariant> looks = cardVariants(*card);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].suffix, "");
  EXPECT_EQ(looks[1].suffix, "-steps");
  EXPECT_TRUE(looks[1].lasts()) << "a look with no way back is drawn last";
  // The full name is needed because the local variable card hides the helper function of the same
  // name.
  EXPECT_EQ(cardVariants(::zorb::cards::card("c1", "citation_card")).size(), 1u);

  // Shown by the registered view, in each app with what that app provides;
  // an app's own builder takes its place; without an app's views nothing
  // shows.
  auto first = std::make_shared<CardViews>();
  // These views hold a kitchen but no builder for recipe cards, so the drawing falls to the
  // registered view.
  first->provide(std::make_shared<Kitchen>(Kitchen{"the first app"}));
  auto own = std::make_shared<CardViews>();
  own->add("recipe_card", [](const models::ZorbCard&) { return Text("the app's own recipe"); });
  ui::TestApp app;
  // The same card is shown three times: with a provided object, with an own builder, and with no
  // views. If the last were drawn, it would find no kitchen and read "Recipe: Soup in no kitchen",
  // the text looked for at the end.
  app.setRoot(VStack({ZorbCardView(*card, first), ZorbCardView(*card, own), ZorbCardView(*card)}));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("Recipe: Soup in the first app")), nullptr) << app.dump();
  EXPECT_NE(app.find(ui::byText("the app's own recipe")), nullptr) << app.dump();
  EXPECT_EQ(app.find(ui::byText("Recipe: Soup in no kitchen")), nullptr) << app.dump();
}

TEST(ZorbCardViewTest, TheGateKeepsTheShownCardOnlyWhileIdAndTypeStay) {
  const auto views = labels();
  // The component copies its state handle in here while building, which lets the steps below
  // change the card from outside the tree.
  auto shown = std::make_shared<ui::State<models::ZorbCard>>();
  ui::TestApp app;
  app.setRoot(Component([&shown, views](ui::BuildContext& ctx) {
    // The card given here is the starting value. Later builds read what the steps have set, or the
    // second and third steps could not show their new text.
    auto state = ctx.state<models::ZorbCard>(card("w1", "weather_card"));
    *shown = state;
    return ZorbCardView(state.get(), views);
  }));
  app.advance(0.1);
  ASSERT_NE(app.find(ui::byText("weather_card w1 first")), nullptr);

  struct Step {
    const char* name;
    models::ZorbCard next;
    const char* expected;
  };
  // The steps build on each other, each compared with the card left by the one before. The first
  // changes just the payload, so "first" stays on screen; the second changes the id; the third
  // keeps w2 and changes the type.
  const Step steps[] = {
      {"same id and type, new payload: kept", card("w1", "weather_card", "second"), "weather_card w1 first"},
      {"another card of the same type: rebuilt", card("w2", "weather_card", "third"), "weather_card w2 third"},
      {"same id, another type: rebuilt", card("w2", "places_card", "fourth"), "places_card w2 fourth"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    shown->set(s.next);
    app.advance(0.1);
    EXPECT_NE(app.find(ui::byText(s.expected)), nullptr) << app.dump();
  }
}

TEST(ZorbCardViewTest, CardsDrawTextNoLargerThanExtraExtraLarge) {
  const auto views = labels();
  // Each call starts a fresh app with its own traits, so no size carries over from one category to
  // the next.
  auto fontSizeAt = [&views](ui::ContentSizeCategory category) {
    ui::TraitCollection traits = ui::TraitCollection::phone();
    traits.preferredContentSizeCategory = category;
    ui::TestApp app({.traits = traits});
    // The plain text beside the card is the control: it shows what the category gives without the
    // card's limit.
    app.setRoot(VStack({ZorbCardView(card("c1", "finance_card"), views), Text("outside")}));
    app.advance(0.1);
    // The cast assumes that a view found by its text is a label. A null result stays null and is
    // caught below.
    auto* inside = static_cast<ui::Label*>(app.find(ui::byText("finance_card c1 first")));
    auto* outside = static_cast<ui::Label*>(app.find(ui::byText("outside")));
    // An ASSERT can't be used in a lambda that returns a value, so a missing label is reported
    // here and its size falls back to 0.0.
    EXPECT_TRUE(inside && outside);
    return std::pair(inside ? inside->font().pointSize() : 0.0, outside ? outside->font().pointSize() : 0.0);
  };
  const auto [xxLargeInside, xxLargeOutside] = fontSizeAt(ui::ContentSizeCategory::extraExtraLarge);
  const auto [largestInside, largestOutside] = fontSizeAt(ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge);
  const auto [smallInside, smallOutside] = fontSizeAt(ui::ContentSizeCategory::small);
  EXPECT_EQ(largestInside, xxLargeInside) << "the largest accessibility size draws as extra-extra-large";
  // Without this check the equality above would also hold if the category had no effect on text at
  // all.
  EXPECT_GT(largestOutside, largestInside) << "text outside the card keeps the user's size";
  EXPECT_EQ(smallInside, smallOutside) << "smaller sizes are within the range";
}

}  // namespace
}  // namespace zorb::cards
