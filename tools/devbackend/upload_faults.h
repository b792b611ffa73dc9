// UploadFaults: what the development backend does to the next file uploads,
// for the clients' slow and refused upload paths: refuse each with a
// moderation text (the service's INVALID_ARGUMENT answer), or hold each
// unanswered until the client gives up (an upload slower than any limit).
// Uploads beyond the counts are stored as usual.
//
// Thread-safe: tests and the program set it on their thread; the backend's
// upload procedure takes from it on the RPC thread.
//
//   backend.uploadFaults().refuseNext(1);
//   backend.uploadFaults().stallNext(2);
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace zorb::devbackend {

struct CallPlan;

class UploadFaults {
 public:
  // The service's moderation refusal, as the clients recognise it.
  static constexpr const char* kModeratedText = "failed-content-moderation";

  void refuseNext(int count, std::string text = kModeratedText);
  void stallNext(int count);
  // The plan for the next upload when a fault is due (refusals first), else
  // none; each call uses up one fault.
  std::optional<CallPlan> take();
  // Uploads answered with a fault so far.
  int taken() const;

 private:
  mutable std::mutex mutex_;
  int refusals_ = 0;
  std::string refusalText_ = kModeratedText;
  int stalls_ = 0;
  int taken_ = 0;
};

}  // namespace zorb::devbackend
