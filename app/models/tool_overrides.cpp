/*
 * Lists the wire names of the tool switches that hold a value.
 */
#include "app/models/tool_overrides.h"

namespace zorb::models {

std::vector<std::string> switchedToolNames(const ToolOverrides& o) {
  std::vector<std::string> tools;
  // Tests whether the switch is set, not its value: webSearch set to false still lists
  // "web_search".
  if (o.imageGen) tools.push_back("image_gen");
  if (o.webSearch) tools.push_back("web_search");
  if (o.vaneSearch) tools.push_back("vane_search");
  if (o.trendsSearch) tools.push_back("trends_search");
  if (o.vaneMediaSearch) tools.push_back("vane_media_search");
  if (o.vanePostAnalyze) tools.push_back("vane_post_analyze");
  return tools;
}

}  // namespace zorb::models
