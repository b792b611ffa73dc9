// A small SNTP client (RFC 4330): asks a time server over UDP for its time
// and works out how far the local wall clock is off.
//
// Each sample sends one request and waits up to `timeout` for the answer; an
// answer counts only when it comes from a server (mode 4) that is
// synchronised (stratum 1-15, leap indicator not 3) and echoes our transmit
// time. Of the good samples, the one with the shortest round trip wins.
//
// Threading: `query` blocks the calling thread; run it off the main loop.
// Ownership: the clock must outlive the client.
// Example:
//   SntpClient client(RealClock::shared());
//   Result<SntpSample> s = client.query(settings.poolHost, 123, 4, 1s);
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/runtime/clock.h"
#include "platform/runtime/result.h"

namespace zorb::ntp {

struct SntpSample {
  double offsetSeconds = 0;  // server time minus local time
  double roundTripSeconds = 0;
};

class SntpClient {
 public:
  explicit SntpClient(runtime::Clock& clock) : clock_(clock) {}

  // The best of `samples` samples; an error when none succeeded.
  Result<SntpSample> query(const std::string& host, std::uint16_t port, int samples,
                           std::chrono::milliseconds timeout);

 private:
  Result<SntpSample> sampleOnce(int socket, std::chrono::milliseconds timeout);
  runtime::Clock& clock_;
};

// NTP timestamps: seconds since 1900 in 32.32 fixed point; times from 1968
// to 2104 convert both ways across the 2036 era change.
std::uint64_t toNtpTimestamp(double secondsSince1970);
double fromNtpTimestamp(std::uint64_t timestamp);

}  // namespace zorb::ntp
