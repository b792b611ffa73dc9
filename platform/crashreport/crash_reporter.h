// A crash-reporter stand-in that records what it is told: the options it was
// started with and the current user, and the breadcrumbs its
// before-breadcrumb filter kept. Sending reports is not part of it.
//
// Threading: any thread.
// Example:
//   CrashReporter reporter;
//   reporter.start({.dsn = settings.dsn});
//   reporter.setUser({"u1", "Ann", std::nullopt});
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorb::crashreport {

// One breadcrumb: what happened before a crash. A type and a category each
// may be missing.
struct Breadcrumb {
  std::optional<std::string> type;
  std::optional<std::string> category;
  std::string message;
  friend bool operator==(const Breadcrumb&, const Breadcrumb&) = default;
};

struct CrashReporterOptions {
  std::string dsn;  // a setting, never a literal
  std::string environment;
  bool debug = false;
  double tracesSampleRate = 0;
  bool enableNetworkTracking = true;
  bool enableCaptureFailedRequests = true;
  bool enableNetworkBreadcrumbs = true;
  bool enableReportNonFullyBlockingAppHangs = true;
  bool enableAppHangTracking = true;
  // Returns the breadcrumb to keep (possibly changed) or none to drop it;
  // may be called on any thread. Empty: every breadcrumb is kept.
  std::function<std::optional<Breadcrumb>(Breadcrumb)> beforeBreadcrumb;
};

struct CrashReportUser {
  std::string userId;
  std::string name;
  std::optional<std::string> username;
  friend bool operator==(const CrashReportUser&, const CrashReportUser&) = default;
};

class CrashReporter {
 public:
  // Starts the client; `configure` sets the options on the client's
  // defaults, as the vendor's options callback does.
  void start(const std::function<void(CrashReporterOptions&)>& configure);
  void start(CrashReporterOptions options);
  bool started() const;
  std::optional<CrashReporterOptions> options() const;
  // Records a breadcrumb through the before-breadcrumb filter.
  void addBreadcrumb(Breadcrumb breadcrumb);
  std::vector<Breadcrumb> breadcrumbs() const;
  void clearUser();
  // Replaces any earlier user.
  void setUser(CrashReportUser user);
  std::optional<CrashReportUser> currentUser() const;

 private:
  mutable std::mutex mutex_;
  std::optional<CrashReporterOptions> options_;
  std::optional<CrashReportUser> user_;
  std::vector<Breadcrumb> breadcrumbs_;
};

}  // namespace zorb::crashreport
