// VirtualDisplay: a virtual X server (Xvfb) on a free display number, for
// drawing windows where no screen exists.
//
// The server listens on a local socket only, ends when the process that
// started it ends (or the last client leaves), and is stopped when the
// value goes.
//
// Threading: start and destroy on one thread; that thread must live as long
// as the server does (the server is told to end when it ends).
//
//   auto display = VirtualDisplay::start();
//   if (display) setenv("DISPLAY", (*display)->name().c_str(), 1);
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::webkit {

class VirtualDisplay {
 public:
  // Starts Xvfb (found on PATH) and waits up to ten seconds for its display
  // number.
  static Result<std::unique_ptr<VirtualDisplay>> start();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<number>".
  const std::string& name() const { return name_; }

 private:
  VirtualDisplay(int pid, std::string name) : pid_(pid), name_(std::move(name)) {}
  int pid_;
  std::string name_;
};

}  // namespace zorb::webkit
