#include "platform/featureflags/parameter_stores.h"

#include <nlohmann/json.hpp>

namespace zorb::featureflags::testing {

ParameterStore parameterStore(std::string name, std::string_view valuesJson) {
  return ParameterStore(std::move(name), nlohmann::json::parse(valuesJson));
}

}  // namespace zorb::featureflags::testing
