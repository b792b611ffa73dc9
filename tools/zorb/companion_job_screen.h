// The companion job's picture of the companion screen: the engine's
// picture under the relationship meter, the top shade and the closed
// control column, drawn to the job's --png file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/result.h"
#include "tools/zorb/companion_job.h"

namespace zorb::companions {
class AvatarViewModel;
class RenderingEngineManager;
}  // namespace zorb::companions

namespace zorb::tools {

// The companion screen as it stands, written to `options.png`. The meter
// (Mirel's and Domric's) shows as it does when a change lands: the call's
// experience moving from `startExperience` to where it is now.
Result<void> drawCompanionScreen(companions::RenderingEngineManager& engine, companions::AvatarViewModel& avatar,
                                 const std::string& id, std::int64_t startExperience,
                                 const CompanionJobOptions& options);

}  // namespace zorb::tools
