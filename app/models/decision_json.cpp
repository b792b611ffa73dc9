/*
 * Converts a research decision between its variant and a JSON object with an action name and a
 * nested input object. Reading turns the name into an index, which chooses the input type to fill.
 * Writing takes the name from the variant's index and visits the held input for its fields.
 */
#include "app/models/decision_json.h"

#include <array>
#include "platform/foundation/json_coding.h"

namespace zorb::foundation {

using zorb::models::BraveSearchActionInput;
using zorb::models::BrowsePageActionInput;
using zorb::models::FetchVanePostContextActionInput;
using zorb::models::VaneSearchActionInput;
using zorb::models::VaneUserTimelineActionInput;
using Decision = zorb::models::PlumbexItem::Decision;

namespace {

// Positions must match both the order of alternatives in Decision, as encode looks up
// decision.index(), and the case numbers in readInput. Index 3 is "vane_user_timeline" and reads a
// username.
constexpr std::array<std::string_view, 5> kCaseNames{
    "brave_search", "browse_page", "vane_search", "vane_user_timeline", "fetch_vane_post_context"};

Decision readInput(std::size_t index, const KeyedDecoder& outer) {
  KeyedDecoder in = outer.nested("action_input");
  switch (index) {
    case 0: return BraveSearchActionInput{in.require<std::string>("query")};
    case 1: {
      BrowsePageActionInput input;
      input.url = in.require<std::string>("url");
      input.query = in.require<std::string>("query");
      return input;
    }
    case 2: return VaneSearchActionInput{in.require<std::string>("query")};
    case 3: return VaneUserTimelineActionInput{in.require<std::string>("username")};
    // Stands for index 4; a name added to the table needs its own case, or it would be read as
    // this input.
    default: {
      FetchVanePostContextActionInput input;
      input.username = in.require<std::string>("username");
      input.post_id = in.require<std::string>("post_id");
      return input;
    }
  }
}

}  // namespace

Decision JsonCoding<Decision>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  const std::string action = d.require<std::string>("action");
  // Stops here so that a missing action is not also reported as an invalid action type below.
  if (d.failed()) return Decision{};
  // The alias shares index 0, so a decision read as "web_search" is written back as
  // "brave_search".
  if (action == "web_search") return readInput(0, d);
  for (std::size_t i = 0; i < kCaseNames.size(); ++i) {
    if (action == kCaseNames[i]) return readInput(i, d);
  }
  d.fail("action", CodingErrorKind::kDataCorrupted, "Invalid action type: " + action);
  return Decision{};
}

void JsonCoding<Decision>::encode(Encoder& encoder, const Decision& decision) {
  KeyedEncoder e(encoder);
  e.set("action", std::string(kCaseNames[decision.index()]));
  KeyedEncoder in(e, "action_input");
  std::visit(
      [&in](const auto& input) {
        using T = std::decay_t<decltype(input)>;
        if constexpr (std::is_same_v<T, BraveSearchActionInput> ||
                      std::is_same_v<T, VaneSearchActionInput>) {
          in.set("query", input.query);
        } else if constexpr (std::is_same_v<T, BrowsePageActionInput>) {
          in.set("url", input.url);
          in.set("query", input.query);
        } else if constexpr (std::is_same_v<T, VaneUserTimelineActionInput>) {
          in.set("username", input.username);
        } else {
          in.set("username", input.username);
          in.set("post_id", input.post_id);
        }
      },
      decision);
}

}  // namespace zorb::foundation
