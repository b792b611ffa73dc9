// UploadFaults: what the development backend does to the next file uploads,
// for the clients' slow and refused upload paths: refuse each with a
// moderation text (the service's INVALID_ARGUMENT answer), or hold each
// unanswered until the client gives up (an upload slower than any limit),
// or store each and hold its answer until `release` (an upload still on its
// way for as long as a test wants to look at it). Uploads beyond the counts
// are stored as usual.
//
// Thread-safe: tests and the program set it on their thread; the backend's
// upload procedure takes from it on the RPC thread.
//
//   backend.uploadFaults().refuseNext(1);
//   backend.uploadFaults().stallNext(2);
//   backend.uploadFaults().holdNext(1);   // ...look at the client...
//   backend.uploadFaults().release();
#pragma once

#include <atomic>
#include <functional>
#include <memory>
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
  // The next `count` uploads are stored, their answers held until
  // `release`, which lets every held answer go (and any later one of the
  // count).
  void holdNext(int count);
  void release();
  // The plan for the next upload when a fault is due (refusals first), else
  // none; each call uses up one fault.
  std::optional<CallPlan> take();
  // For a stored upload: whether its answer is held, asked until it says
  // false (CallPlan::held); none when no hold is due. Uses up one hold.
  std::function<bool()> takeHold();
  // Uploads answered with a fault so far.
  int taken() const;

 private:
  mutable std::mutex mutex_;
  int refusals_ = 0;
  std::string refusalText_ = kModeratedText;
  int stalls_ = 0;
  int holds_ = 0;
  std::shared_ptr<std::atomic<bool>> holding_;
  int taken_ = 0;
};

}  // namespace zorb::devbackend
