/*
 * Holds the options, user and breadcrumbs in memory under one mutex and hands out copies, so a
 * caller never reads them while another thread writes. Starting again replaces the options but
 * leaves the user and breadcrumbs in place.
 */
#include "platform/crashreport/crash_reporter.h"

namespace zorb::crashreport {

void CrashReporter::start(CrashReporterOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

void CrashReporter::start(const std::function<void(CrashReporterOptions&)>& configure) {
  CrashReporterOptions options;
  // Runs before the other start takes the lock, so the callback may use the reporter.
  if (configure) configure(options);
  start(std::move(options));
}

std::optional<CrashReporterOptions> CrashReporter::options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

void CrashReporter::addBreadcrumb(Breadcrumb breadcrumb) {
  std::function<std::optional<Breadcrumb>(Breadcrumb)> filter;
  {
    // The filter is copied under the lock but called without it, as a filter that calls the
    // reporter would otherwise deadlock. Before start there are no options, and breadcrumbs are
    // kept unfiltered.
    std::lock_guard lock(mutex_);
    if (options_) filter = options_->beforeBreadcrumb;
  }
  std::optional<Breadcrumb> kept = filter ? filter(std::move(breadcrumb)) : std::optional(std::move(breadcrumb));
  if (!kept) return;
  std::lock_guard lock(mutex_);
  breadcrumbs_.push_back(std::move(*kept));
}

std::vector<Breadcrumb> CrashReporter::breadcrumbs() const {
  std::lock_guard lock(mutex_);
  return breadcrumbs_;
}

void CrashReporter::clearUser() {
  std::lock_guard lock(mutex_);
  user_.reset();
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
