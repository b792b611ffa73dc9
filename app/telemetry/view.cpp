/*
 * Tests an instrument against a selector's criteria, all of which must hold, and supplies the
 * default histogram bounds.
 */
#include "app/telemetry/view.h"

#include <regex>

namespace zorb::telemetry {

bool InstrumentSelector::matches(const std::string& meter, const InstrumentDescriptor& instrument) const {
  if (meterName && *meterName != meter) return false;
  if (instrumentType && *instrumentType != instrument.type) return false;
  // The pattern "chat" rejects an instrument named "chat_sent"; "chat.*" accepts it. The
  // expression is compiled again on each call that gets this far.
  if (instrumentNamePattern) {
    try {
      if (!std::regex_match(instrument.name, std::regex(*instrumentNamePattern))) return false;
    } catch (const std::regex_error&) {
      return false;  // a pattern that does not compile selects nothing
    }
  }
  return true;
}

const std::vector<double>& defaultHistogramBoundaries() {
  static const std::vector<double> bounds{0, 5, 10, 25, 50, 75, 100, 250, 500, 750, 1000, 2500, 5000, 7500, 10000};
  return bounds;
}

}  // namespace zorb::telemetry
