// The app log's levels under the telemetry names app code uses. The levels
// themselves live in platform/foundation/log_level.h, so that layers below
// this library (the backend client) write log lines without linking it.
//
// Threading: plain values and a pure function; safe everywhere.
// Example:
//   telemetry::logLevelSymbol(telemetry::LogLevel::warning);  // "⚠️"
#pragma once

#include "platform/foundation/log_level.h"

namespace zorb::telemetry {

using foundation::LogLevel;
using foundation::logLevelSymbol;

}  // namespace zorb::telemetry
