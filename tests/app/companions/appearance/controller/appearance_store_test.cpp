/*
 * Checks how a companion's appearance and its list of seen ids are kept in the key-value store,
 * and what is read back when the stored value is old, damaged or of the wrong kind. Creating a
 * store converts an older format and writes the version; load() and seenIds() then only read.
 * Tests therefore put a value in place before makeStore() to exercise conversion and after it to
 * exercise reading. Each test works on a temporary defaults file of its own.
 */
#include <limits>

#include <gtest/gtest.h>

#include "app/companions/appearance/controller/avatar_appearance_store.h"
#include "appearance_test_support.h"

namespace zorb::companions {
namespace {

using testing::outfit;
using testing::TemporaryDefaults;
using Background = AvatarAppearance::Background;

// Spelled out rather than taken from the store, so a changed key, which would lose what users have
// saved, fails these tests. They match makeStore() only for its default id.
const std::string kActive = "animation.avatar.mirel.outfits.active";
const std::string kSeen = "animation.avatar.mirel.outfits.seenIds";
const std::string kVersion = "animation.avatar.mirel.outfits.version";

// Differs from the empty appearance in three parts, so a fallback to the default can be told from
// a value that was read but held nothing.
AvatarAppearance defaultLook() {
  return {.outfit = outfit("default-outfit"), .hairStyle = testing::hair("default-hair"),
          .background = Background::asset("beach")};
}

// Appearances are stored as data values; the same JSON stored as a text is a different kind and is
// not accepted.
foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }

std::shared_ptr<AvatarAppearanceStore> makeStore(foundation::UserDefaults& defaults, const char* id = "mirel") {
  return std::make_shared<AvatarAppearanceStore>(defaults, id, defaultLook);
}

TEST(AppearanceStoreTest, KeysFollowTheCompanionId) {
  TemporaryDefaults d;
  auto store = makeStore(*d, "bad_tolbek");
  EXPECT_EQ(store->configKey, "animation.avatar.bad_tolbek.outfits.active");
  EXPECT_EQ(store->seenOutfitsKey, "animation.avatar.bad_tolbek.outfits.seenIds");
  EXPECT_EQ(store->versionKey, "animation.avatar.bad_tolbek.outfits.version");
  EXPECT_FALSE(d->contains(store->baseKey));
}

// The version is written on creation, even with nothing to convert, while the default look is
// handed out by load() without being stored.
TEST(AppearanceStoreTest, FirstCreationWritesOnlyTheVersion) {
  TemporaryDefaults d;
  auto store = makeStore(*d);
  EXPECT_EQ(d->object(kVersion), foundation::DefaultsValue(2));
  EXPECT_FALSE(d->contains(kActive));
  EXPECT_FALSE(d->contains(kSeen));
  EXPECT_EQ(store->load(), defaultLook());
}

// The old format held a single outfit under item. Conversion puts it into the default look, so
// hair style and background come from there. A generative background stays with the outfit, and a
// predefined one, given by number, is dropped.
TEST(AppearanceStoreTest, OlderFormatsAreConvertedOnce) {
  static const struct {
    const char* name;
    // None means that no version was ever written, which is treated like an old one.
    std::optional<std::int64_t> version;
    std::optional<foundation::DefaultsValue> stored;
    std::optional<AvatarAppearance> expected;  // none: what was stored stays
  } cases[] = {
      {"legacy outfit, generative background", std::nullopt,
       bytes(R"({"item":{"id":"legacy","prompt":"p","bg":{"generative":{"_0":"a beach"}},"musicPrompt":"m","functionArgument":"f"}})"),
       AvatarAppearance{.outfit = AvatarAppearance::Outfit{.id = "legacy", .prompt = "p",
                                                            .background = Background::generative("a beach"),
                                                            .musicPrompt = "m", .functionArgument = "f"},
                        .hairStyle = testing::hair("default-hair"), .background = Background::asset("beach")}},
      {"legacy outfit, predefined background", 1, bytes(R"({"item":{"id":"legacy","bg":{"predefined":{"_0":3}}}})"),
       AvatarAppearance{.outfit = outfit("legacy"), .hairStyle = testing::hair("default-hair"),
                        .background = Background::asset("beach")}},
      {"a current appearance under an old version", 0, bytes(R"({"outfit":{"id":"current"}})"), std::nullopt},
      {"corrupt bytes", std::nullopt, bytes(R"({"item":{"id":)"), std::nullopt},
      {"a text instead of data", std::nullopt, foundation::DefaultsValue(R"({"item":{"id":"legacy"}})"), std::nullopt},
      {"legacy data under the current version", 2, bytes(R"({"item":{"id":"legacy"}})"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDefaults d;
    if (c.version) d->set(kVersion, *c.version);
    if (c.stored) d->set(kActive, *c.stored);
    auto store = makeStore(*d);
    // The version moves to 2 even when nothing could be converted, so damaged bytes are tried once
    // and then left alone.
    EXPECT_EQ(d->integer(kVersion), 2);
    if (c.expected) {
      EXPECT_EQ(store->load(), *c.expected);
    } else {
      EXPECT_EQ(d->object(kActive), c.stored) << "left untouched";
    }
    // A second store of the companion converts nothing again.
    d->set(kActive, bytes(R"({"item":{"id":"again"}})"));
    auto again = makeStore(*d);
    EXPECT_EQ(d->data(kActive), bytes(R"({"item":{"id":"again"}})"));
  }
}

TEST(AppearanceStoreTest, UnreadableStoredValuesReadAsTheDefault) {
  static const struct {
    const char* name;
    foundation::DefaultsValue stored;
  } cases[] = {
      {"corrupt", bytes("\x01\x02not json")},
      {"truncated", bytes(R"({"outfit":{"id":"o")")},
      {"wrong shape", bytes(R"({"outfit":{"id":5}})")},
      {"a text", foundation::DefaultsValue(R"({"outfit":{"id":"o"}})")},
      {"a number", foundation::DefaultsValue(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDefaults d;
    auto store = makeStore(*d);
    // Set after the store exists, so conversion is already over and load() alone has to cope with
    // the value.
    d->set(kActive, c.stored);
    EXPECT_EQ(store->load(), defaultLook());
    EXPECT_EQ(d->object(kActive), c.stored) << "reading writes nothing";
  }
}

// Unlike a damaged value this is valid JSON of an acceptable shape, so load() does not fall back
// to the default look. It is also what old data turns into if it arrives after the version has
// been written.
TEST(AppearanceStoreTest, AnObjectOfUnknownKeysReadsAsTheEmptyAppearance) {
  TemporaryDefaults d;
  auto store = makeStore(*d);
  d->set(kActive, bytes(R"({"item":{"id":"legacy"}})"));
  EXPECT_EQ(store->load(), AvatarAppearance{}) << "every part is optional and unknown keys are ignored";
}

// One element that is not a text makes the whole list read as empty, not just shorter. A proper
// list comes back as stored, with its order and repeats.
TEST(AppearanceStoreTest, SeenListsOfTheWrongKindAreEmpty) {
  static const struct {
    const char* name;
    std::optional<foundation::DefaultsValue> stored;
    std::vector<std::string> expected;
  } cases[] = {
      {"absent", std::nullopt, {}},
      {"texts, repeated", foundation::DefaultsArray{"a", "b", "a"}, {"a", "b", "a"}},
      {"a single text", foundation::DefaultsValue("a"), {}},
      {"a list holding a number", foundation::DefaultsArray{"a", 1}, {}},
      {"data", bytes(R"(["a"])"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDefaults d;
    auto store = makeStore(*d);
    if (c.stored) d->set(kSeen, *c.stored);
    EXPECT_EQ(store->seenIds(), c.expected);
  }
}

TEST(AppearanceStoreTest, SavedAppearancesReachOtherStoresAndTheNextRun) {
  TemporaryDefaults d;
  const AvatarAppearance look{.outfit = AvatarAppearance::Outfit{.id = "dress", .prompt = "p",
                                                                 .background = Background::generative("sea")},
                              .hairColor = AvatarAppearance::HairColor{.id = "c", .color = {31, 67, 75, 0.8}},
                              .background = Background::asset("night", "Night")};
  auto first = makeStore(*d);
  auto second = makeStore(*d);
  first->save(look);
  // The second store was created before the save, so load() must read the defaults anew and not
  // keep a look from its creation.
  EXPECT_EQ(second->load(), look);
  EXPECT_TRUE(d->data(kActive)) << "kept as a data value";

  // Both stores were created on the defaults object that reopen() destroys, so they have to go
  // first.
  first.reset();
  second.reset();
  d.reopen();
  EXPECT_EQ(makeStore(*d)->load(), look);

  AvatarAppearance unwritable = look;
  // JSON has no way to write NaN. One such component makes save() give up the whole look, and the
  // previous one stays readable.
  unwritable.hairColor->color.h = std::numeric_limits<double>::quiet_NaN();
  auto store = makeStore(*d);
  store->save(unwritable);
  EXPECT_EQ(store->load(), look) << "a value JSON cannot carry is dropped, the stored one stays";
}

}  // namespace
}  // namespace zorb::companions
