/*
 * Measures the local clock's error by exchanging timestamped packets with a time server. query
 * resolves the host, connects one UDP socket and runs sampleOnce on it repeatedly, keeping the
 * sample with the shortest round trip. Because the samples share that socket, a late answer to one
 * request can arrive while the next is waiting, so replies are matched by their echoed timestamp.
 */
#include "platform/ntp/sntp_client.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace zorb::ntp {
namespace {

constexpr double kNtpEpochOffset = 2208988800.0;  // 1900-01-01 to 1970-01-01

double wallSeconds(const runtime::Clock& clock) {
  return std::chrono::duration<double>(clock.wallNow().time_since_epoch()).count();
}

// Reads the most significant byte first, the network order, whatever the byte order of the host.
std::uint64_t readU64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void writeU64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

// A connected UDP socket closed on scope exit.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Half a second after 1970 gives s = 2208988800.5: the upper 32 bits hold 2208988800 and the lower
// ones 0.5 * 2^32 = 2147483648. At this size a double resolves about half a microsecond.
std::uint64_t toNtpTimestamp(double secondsSince1970) {
  const double s = secondsSince1970 + kNtpEpochOffset;
  const auto whole = static_cast<std::uint64_t>(s);
  const auto fraction = static_cast<std::uint64_t>((s - static_cast<double>(whole)) * 4294967296.0);
  // Seconds wrap every 2^32 s (the next era starts in February 2036).
  return ((whole & 0xFFFFFFFFu) << 32) | (fraction & 0xFFFFFFFFu);
}

// A seconds field of 0 has its top bit clear, so it reads as 4294967296 - 2208988800 = 2085978496
// s after 1970, in February 2036.
double fromNtpTimestamp(std::uint64_t timestamp) {
  double seconds = static_cast<double>(timestamp >> 32);
  // With the top bit clear the time lies in the era after 2036 (RFC 4330).
  if ((timestamp >> 63) == 0) seconds += 4294967296.0;
  return seconds + static_cast<double>(timestamp & 0xFFFFFFFFu) / 4294967296.0 - kNtpEpochOffset;
}

Result<SntpSample> SntpClient::sampleOnce(int fd, std::chrono::milliseconds timeout) {
  std::array<std::uint8_t, 48> request{};
  request[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
  const double t1 = wallSeconds(clock_);
  const std::uint64_t sent = toNtpTimestamp(t1);
  // The server copies this transmit field (byte 40) into the originate field of its answer (byte
  // 24), where it is compared bit for bit.
  writeU64(request.data() + 40, sent);
  if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
    return Error("ntp", std::string("send failed: ") + std::strerror(errno));
  }
  // Fixed once, so skipped packets and interrupted polls do not lengthen the wait. It uses now()
  // rather than the wall time that the samples measure.
  const auto deadline = clock_.now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.now());
    if (left.count() <= 0) return Error("ntp", "no answer in time");
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready == 0) return Error("ntp", "no answer in time");
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Error("ntp", std::string("poll failed: ") + std::strerror(errno));
    }
    std::array<std::uint8_t, 128> reply{};
    const ssize_t n = ::recv(fd, reply.data(), reply.size(), 0);
    // Taken right after the receive, so that checking the reply does not count as travel time.
    const double t4 = wallSeconds(clock_);
    if (n < 0) return Error("ntp", std::string("receive failed: ") + std::strerror(errno));
    if (n < 48) continue;  // not an NTP packet; keep waiting
    const int leap = reply[0] >> 6;
    const int mode = reply[0] & 7;
    const int stratum = reply[1];
    // Checked before mode and stratum, so that a stale answer is skipped instead of failing this
    // sample.
    if (readU64(reply.data() + 24) != sent) continue;  // an answer to some other request
    if (mode != 4) return Error("ntp", "answer is not from a server");
    if (stratum == 0 || stratum > 15 || leap == 3) return Error("ntp", "server is not synchronised");
    const double t2 = fromNtpTimestamp(readU64(reply.data() + 32));
    const double t3 = fromNtpTimestamp(readU64(reply.data() + 40));
    // With t1 = 100.00, t2 = 105.02, t3 = 105.03 and t4 = 100.05, the offset is (5.02 + 4.98) / 2
    // = 5 s and the round trip 0.05 - 0.01 = 0.04 s. The offset assumes equal travel both ways;
    // the error from unequal travel is at most half the round trip, hence the preference for short
    // ones.
    return SntpSample{((t2 - t1) + (t3 - t4)) / 2, (t4 - t1) - (t3 - t2)};
  }
}

Result<SntpSample> SntpClient::query(const std::string& host, std::uint16_t port, int samples,
                                     std::chrono::milliseconds timeout) {
  if (host.empty()) return Error("ntp", "no time server configured");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return Error("ntp", std::string("cannot resolve ") + host + ": " + gai_strerror(rc));
  }
  Socket socket;
  socket.fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  // Connecting a UDP socket sends nothing; it fixes the peer, so send needs no address and
  // datagrams from other addresses are not received.
  const bool connected = socket.fd >= 0 && ::connect(socket.fd, found->ai_addr, found->ai_addrlen) == 0;
  ::freeaddrinfo(found);
  if (!connected) return Error("ntp", std::string("cannot reach ") + host + ": " + std::strerror(errno));

  std::optional<SntpSample> best;
  std::optional<Error> lastError;
  // A failed sample does not end the loop, so 4 samples with a 1 s timeout can block for about 4
  // s. A count of zero or less falls through to "no samples taken".
  for (int i = 0; i < samples; ++i) {
    auto sample = sampleOnce(socket.fd, timeout);
    if (!sample.ok()) {
      lastError = sample.error();
      continue;
    }
    if (!best || sample.value().roundTripSeconds < best->roundTripSeconds) best = sample.value();
  }
  if (best) return *best;
  return lastError.value_or(Error("ntp", "no samples taken"));
}

}  // namespace zorb::ntp
