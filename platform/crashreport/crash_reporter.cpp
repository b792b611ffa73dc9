#include "platform/crashreport/crash_reporter.h"

namespace zorb::crashreport {

void CrashReporter::start(CrashReporterOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

bool CrashReporter::started() const {
  std::lock_guard lock(mutex_);
  return options_.has_value();
}

void CrashReporter::setUser(CrashReportUser user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

std::optional<CrashReportUser> CrashReporter::currentUser() const {
  std::lock_guard lock(mutex_);
  return user_;
}

}  // namespace zorb::crashreport
