// The logo address of each ticker symbol, from the resource file
// stockIconMap.json (one JSON object of texts). Loaded once, on first use
// (safe under concurrent first use), and kept for the life of the process;
// a missing file logs "No stockIconMap.json" and the files beside it, a
// broken one "stockIconMap.json error decoding: <error>", both at the error
// level, and either leaves the map empty. Lookups are exact.
//
//   if (auto logo = stockIconMap().find("AAPL"); logo != stockIconMap().end()) show(logo->second);
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/foundation/log_level.h"

namespace zorb::cards {

using StockIconMap = std::map<std::string, std::string, std::less<>>;

const StockIconMap& stockIconMap();

// Reads a map file in `folder`, logging as above.
StockIconMap loadStockIconMap(const std::filesystem::path& folder,
                              const std::function<void(std::string_view, foundation::LogLevel)>& log);

}  // namespace zorb::cards
