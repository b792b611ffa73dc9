#include "app/markdown/task_message_card.h"

#include <nlohmann/json.hpp>

namespace zorb::markdown {
namespace {

Error decodingError(std::string message) { return Error("json", std::move(message)); }

}  // namespace

Result<ZorbTaskMessageCard> ZorbTaskMessageCard::decode(std::string_view json) {
  nlohmann::json value = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return decodingError("task card is not a JSON object");
  ZorbTaskMessageCard card;
  auto readString = [&](const char* key, std::string& into) -> bool {
    auto it = value.find(key);
    if (it == value.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  auto readInt = [&](const char* key, int& into) -> bool {
    auto it = value.find(key);
    if (it == value.end() || it->is_null()) return true;
    if (!it->is_number_integer()) return false;
    into = it->get<int>();
    return true;
  };
  std::string cadence;
  if (!readString("name", card.name) || !readString("prompt", card.prompt) || !readString("cadence", cadence) ||
      !readString("time_of_day", card.timeOfDay) || !readInt("day_of_week", card.dayOfWeek) ||
      !readInt("day_of_month", card.dayOfMonth) || !readInt("day_of_year", card.dayOfYear)) {
    return decodingError("task card has a value of the wrong type");
  }
  // Only the seven raw values count, matched exactly; any other text is `once`.
  if (auto known = models::taskCadenceFromRaw(cadence)) card.cadence = *known;
  return card;
}

}  // namespace zorb::markdown
