/*
 * Reads a JSON file of ticker symbols and logo addresses into a map that the whole process shares.
 * The loader takes its folder and log function as arguments, and the shared accessor supplies the
 * built-in folder and the telemetry log. Failures do not reach the caller except as an empty map.
 */
#include "app/cards/stock_icon_map.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "app/cards/parsed_table.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_decoder.h"

#ifndef ZORB_CARDS_RESOURCE_DIR
// Without a folder from the build, the file is looked for in the current working directory.
#define ZORB_CARDS_RESOURCE_DIR "."
#endif

namespace zorb::cards {

StockIconMap loadStockIconMap(const std::filesystem::path& folder,
                              const std::function<void(std::string_view, foundation::LogLevel)>& log) {
  const std::filesystem::path file = folder / "stockIconMap.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log("No stockIconMap.json", foundation::LogLevel::error);
    std::error_code ec;
    std::vector<std::string> names;
    // The `error_code` overloads report an unreadable folder through `ec` instead of throwing.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      names.push_back(it->path().filename().string());
    }
    if (ec) {
      log("Error reading bundle contents: " + ec.message(), foundation::LogLevel::error);
    } else {
      log("Files in bundle: " + printedList(names), foundation::LogLevel::error);
    }
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  Result<std::map<std::string, std::string>> decoded =
      foundation::JsonDecoder().decode<std::map<std::string, std::string>>(text.str());
  if (!decoded.ok()) {
    log("stockIconMap.json error decoding: " + decoded.error().describe(), foundation::LogLevel::error);
    return {};
  }
  // Copied entry by entry because the decoded map has another comparator type; `std::less<>`
  // allows lookups by `string_view` without building a string.
  return StockIconMap(decoded->begin(), decoded->end());
}

const StockIconMap& stockIconMap() {
  // A failed load is kept too: the empty map stays and the file is not tried again.
  static const StockIconMap map = loadStockIconMap(
      ZORB_CARDS_RESOURCE_DIR, [](std::string_view m, foundation::LogLevel l) { telemetry::logMessage(m, l); });
  return map;
}

}  // namespace zorb::cards
