// NetworkPath: what the path monitor knows of the device's network: whether
// it is usable, whether the system marks it constrained or expensive, and the
// interfaces that carry it, most preferred first.
//
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorb::network {

enum class InterfaceType : std::uint8_t { other, wifi, cellular, wiredEthernet, loopback };

struct NetworkInterface {
  std::string name;
  InterfaceType type = InterfaceType::other;
  friend bool operator==(const NetworkInterface&, const NetworkInterface&) = default;
};

struct NetworkPath {
  enum class Status : std::uint8_t { satisfied, unsatisfied, requiresConnection };
  Status status = Status::unsatisfied;
  bool isConstrained = false;
  bool isExpensive = false;
  std::vector<NetworkInterface> availableInterfaces;
  friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

}  // namespace zorb::network
