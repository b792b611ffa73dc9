#include "app/telemetry/system_information_processor.h"

#include <sys/utsname.h>

namespace zorb::telemetry {

std::string operatingSystemName() {
  utsname name{};
  if (::uname(&name) != 0) return "unknown";
  return name.sysname;
}

}  // namespace zorb::telemetry
