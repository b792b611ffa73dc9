// A crash-reporter stand-in that records what it is told: the options it was
// started with and the current user. Sending reports is not part of it.
//
// Threading: any thread.
// Example:
//   CrashReporter reporter;
//   reporter.start({.dsn = settings.dsn});
//   reporter.setUser({"u1", "Ann", std::nullopt});
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace zorb::crashreport {

struct CrashReporterOptions {
  std::string dsn;  // a setting, never a literal
  std::string environment;
};

struct CrashReportUser {
  std::string userId;
  std::string name;
  std::optional<std::string> username;
  friend bool operator==(const CrashReportUser&, const CrashReportUser&) = default;
};

class CrashReporter {
 public:
  void start(CrashReporterOptions options);
  bool started() const;
  // Replaces any earlier user.
  void setUser(CrashReportUser user);
  std::optional<CrashReportUser> currentUser() const;

 private:
  mutable std::mutex mutex_;
  std::optional<CrashReporterOptions> options_;
  std::optional<CrashReportUser> user_;
};

}  // namespace zorb::crashreport
