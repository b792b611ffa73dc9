/*
 * Measures elapsed seconds by subtracting the clock reading saved at construction from a fresh
 * one, so a start of 10.0 read at 10.5 gives "[0.50s]".
 */
#include "app/ui/time_elapsed.h"

#include <chrono>
#include <cstdio>

namespace zorb::appui {

TimeElapsed::TimeElapsed(const runtime::Clock& clock) : clock_(clock), startTime_(seconds()) {}

double TimeElapsed::seconds() const {
  return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}

std::string TimeElapsed::description() const {
  char text[64];
  std::snprintf(text, sizeof text, "[%.2fs]", seconds() - startTime_);
  return text;
}

}  // namespace zorb::appui
