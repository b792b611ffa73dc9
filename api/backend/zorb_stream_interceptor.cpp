/*
 * Reports the end of each server stream to the log, then passes every result on to the next
 * handler. The returned factory makes a separate interceptor at each run, from its own stored log
 * and clock.
 */
#include "api/backend/zorb_stream_interceptor.h"

#include <ctime>

namespace zorb::backend {

rpc::InterceptorFactory ZorbStreamInterceptor::factory(LogLine log, WallClock now) {
  return [log = std::move(log), now = std::move(now)] {
    return std::make_shared<ZorbStreamInterceptor>(log, now);
  };
}

void ZorbStreamInterceptor::streamIncomingResult(rpc::RawStreamResult r,
                                                 rpc::Next<rpc::RawStreamResult> next) {
  if (r.completion()) {
    log_("--- stream result: Complete! " + formatUtcDateTime(now_()), foundation::LogLevel::success);
  }
  next(std::move(r));
}

std::string formatUtcDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  // gmtime_r fills the local tm; gmtime would share one static buffer between the delivery
  // threads.
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
  return buf;
}

}  // namespace zorb::backend
