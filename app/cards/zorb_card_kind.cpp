/*
 * Answers lookups from two tables: a constant one for the built-in cases, read without a lock, and
 * a growing one for kinds added at run time, guarded by a mutex. The built-in table is searched
 * first, both when looking up and when adding, so an added kind cannot shadow a built-in one.
 * Entries are never removed or changed, which lets callers keep the pointers they get.
 */
#include "app/cards/zorb_card_kind.h"

#include <deque>
#include <iterator>
#include <mutex>
#include <string>

namespace zorb::cards {

namespace {

using foundation::DateCoding;

// One entry per case, in the order of the enumeration (checked below).
constexpr ZorbCardKindInfo kKinds[] = {
    {ZorbCardKind::sportsCard, "sports_card", "sportsCard", "SportsCard", DateCoding::kIso8601},
    {ZorbCardKind::weatherCard, "weather_card", "weatherCard", "WeatherCard", DateCoding::kIso8601},
    {ZorbCardKind::placeCard, "places_card", "placeCard", "PlaceCard", DateCoding::kIso8601},
    {ZorbCardKind::financeCard, "finance_card", "financeCard", "FinanceCard", DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::imagesCard, "images_card", "imagesCard", "ImagesCard", DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::imageGenerationCard, "image_generation_card", "imageGenerationCard", "ImageGenerationCard",
     DateCoding::kIso8601},
    {ZorbCardKind::vanePostsCard, "vane_posts_card", "vanePostsCard", "VanePostsCard", DateCoding::kIso8601},
    {ZorbCardKind::vaneUsersCard, "vane_users_card", "vaneUsersCard", "VaneUsersCard",
     DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::citationCard, "citation_card", "citationCard", "CitationCard", DateCoding::kSecondsSinceReferenceDate},
};

// Entry i is case i, and every case before `registered` has its entry:
// zorbCardKindInfo indexes the table by case.
constexpr bool inEnumerationOrder() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  // With nine cases before it, `registered` has the value 9 and must equal the table's length. A
  // new case without an entry therefore stops the build.
  return std::size(kKinds) == static_cast<std::size_t>(ZorbCardKind::registered);
}
static_assert(inEnumerationOrder(), "kKinds lists the built-in ZorbCardKind cases once each, in enumeration order");

constexpr ZorbCardKindInfo kRegisteredInfo{ZorbCardKind::registered, "", "", "", DateCoding::kIso8601};

// The kinds added at start-up. A deque keeps its elements in place as it
// grows, so the entries handed out stay valid.
struct RegisteredKinds {
  // Guards both deques; findRegistered expects its caller to hold it.
  std::mutex mutex;
  std::deque<std::string> typeStrings;
  std::deque<ZorbCardKindInfo> infos;
};

RegisteredKinds& registeredKinds() {
  // Built on first use, which the language makes thread-safe, so registration does not depend on
  // the order in which other statics are initialised.
  static RegisteredKinds r;
  return r;
}

const ZorbCardKindInfo* findBuiltIn(std::string_view typeString) {
  for (const ZorbCardKindInfo& info : kKinds) {
    if (info.typeString == typeString) return &info;
  }
  return nullptr;
}

const ZorbCardKindInfo* findRegistered(RegisteredKinds& r, std::string_view typeString) {
  for (const ZorbCardKindInfo& info : r.infos) {
    if (info.typeString == typeString) return &info;
  }
  return nullptr;
}

}  // namespace

const ZorbCardKindInfo* zorbCardKind(std::string_view typeString) {
  if (const ZorbCardKindInfo* info = findBuiltIn(typeString)) return info;
  RegisteredKinds& r = registeredKinds();
  // The lock covers the search only. The pointer may be used after it is released, since later
  // additions do not move the entry.
  std::lock_guard lock(r.mutex);
  return findRegistered(r, typeString);
}

const ZorbCardKindInfo& zorbCardKindInfo(ZorbCardKind kind) {
  // Handled first because its index, 9, lies just past the end of kKinds.
  if (kind == ZorbCardKind::registered) return kRegisteredInfo;
  return kKinds[static_cast<std::size_t>(kind)];
}

void addRegisteredZorbCardKind(std::string_view typeString, DateCoding dates) {
  if (findBuiltIn(typeString)) return;
  RegisteredKinds& r = registeredKinds();
  // One lock spans the search and the insertion, so two threads adding the same type string leave
  // a single entry, with the date rule of whichever came first.
  std::lock_guard lock(r.mutex);
  if (findRegistered(r, typeString)) return;
  // The entry holds views, not strings, so the text is copied into the deque first and the views
  // refer to that copy. The caller's string may then go away. All three names are the type string,
  // which is what messages show as the payload name.
  const std::string& name = r.typeStrings.emplace_back(typeString);
  r.infos.push_back({ZorbCardKind::registered, name, name, name, dates});
}

}  // namespace zorb::cards
