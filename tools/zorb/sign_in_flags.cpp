#include "tools/zorb/sign_in_run.h"

#include <fstream>

#include "platform/featureflags/dynamic_config.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/flag_values.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::tools::sign_in {

int Run::useDevelopmentFlags(const foundation::AppHome& home) {
  devbackend::serveAnnouncementPictures(site);
  auto values = devbackend::developmentFlagValues(site.baseURL());
  devbackend::addCompanionFlagValues(values);
  devbackend::addToolbarFlagValues(values);
  if (!options.trafficBanner) values["dynamic_configs"]["traffic_banner_ios_config"]["banners"] = nlohmann::json::array();
  const auto flagsFile = home.root() / "development-flags.json";
  if (!(std::ofstream(flagsFile) << foundation::printedJson(values))) {
    return fail("the flag values could not be written");
  }
  auto flags = std::make_shared<featureflags::FeatureFlagClient>(loop.clock());
  featureflags::FeatureFlagOptions flagOptions;
  flagOptions.bootstrapPath = flagsFile.string();
  std::optional<std::string> flagsFailed;
  flags->start("sign-in-job", std::nullopt, flagOptions, [&](std::optional<std::string> error) { flagsFailed = error; });
  if (flagsFailed) return fail("the flag values were not read: " + *flagsFailed);
  host->flags = flags;
  context->dynamicConfig = [flags](const std::string& name) {
    const auto value = flags->getDynamicConfig(name).value;
    return value.is_null() ? foundation::Json() : foundation::orderedJson(value);
  };
  return 0;
}

}  // namespace zorb::tools::sign_in
