// AwaitButtonModel: the state of a button whose action needs a value that
// must first be fetched (a share link created on the server, say). The value
// is loaded once, on appearance or on the first press (a press with no load
// running starts one); a press without a value turns the loading state on
// and is answered when the value arrives;
// later presses are answered at once with the same value. A failure clears
// the loading state, keeps no value (the next press loads again) and is
// logged and alerted, unless the request was cancelled by the client.
//
// Lives on the main loop; `loadingAction` must call its completion there,
// exactly once. Owned by its view; a completion arriving after the model is
// gone is dropped.
//
//   auto model = AwaitButtonModel<std::string>::make({
//       .onlyLoadOnPress = true,
//       .loadingAction = [&](auto done) { api.createShareLink(id, std::move(done)); },
//       .pressAction = [&](const std::string& url) { share(url); },
//       .presentErrorAlert = [&](const std::string& m) { alerts.show(m); }});
//   model->press();  // loads, then shares
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/app_log.h"
#include "platform/runtime/result.h"

namespace zorb::appui {

// The message the RPC client gives requests it cancelled itself.
inline constexpr const char* kCanceledByClient = "canceled by client";

template <class T>
class AwaitButtonModel : public std::enable_shared_from_this<AwaitButtonModel<T>> {
 public:
  using Completion = std::function<void(Result<T>)>;
  struct Options {
    // True: load on the first press; false: load when the view appears.
    bool onlyLoadOnPress = false;
    std::function<void(Completion)> loadingAction;
    std::function<void(const T&)> pressAction;
    // Shows the app's error alert with a message.
    std::function<void(const std::string&)> presentErrorAlert;
  };

  static std::shared_ptr<AwaitButtonModel> make(Options options) {
    return std::shared_ptr<AwaitButtonModel>(new AwaitButtonModel(std::move(options)));
  }

  bool isLoading() const { return isLoading_; }
  const std::optional<T>& result() const { return result_; }
  // Whether a load is running (with or without a press waiting).
  bool isFetching() const { return fetching_; }
  // Told whenever isLoading or the result changes.
  std::function<void()> onChange;

  // The view came on screen: starts the load unless loading waits for a press.
  void appear() {
    if (!options_.onlyLoadOnPress) load();
  }

  void press() {
    if (result_) {
      if (options_.pressAction) options_.pressAction(*result_);
      return;
    }
    // With no load running (none yet, or the last one failed) a press starts
    // one, also when loading normally begins on appearance: otherwise a press
    // after a failed appear-time load would wait for ever.
    if (!isLoading_ && !fetching_) load();
    setLoading(true);
  }

 private:
  explicit AwaitButtonModel(Options options) : options_(std::move(options)) {}

  void load() {
    // One load at a time: a press during an appear-time load waits for it.
    if (fetching_ || !options_.loadingAction) return;
    fetching_ = true;
    std::weak_ptr<AwaitButtonModel> weak = this->weak_from_this();
    options_.loadingAction([weak](Result<T> r) {
      if (auto self = weak.lock()) self->finish(std::move(r));
    });
  }

  void finish(Result<T> r) {
    fetching_ = false;
    if (r) {
      result_ = std::move(*r);
      if (isLoading_) {
        setLoading(false);
        if (options_.pressAction) options_.pressAction(*result_);
      } else if (onChange) {
        onChange();
      }
      return;
    }
    if (isLoading_) setLoading(false);
    const Error& error = r.error();
    if (error.message().find(kCanceledByClient) != std::string::npos) return;
    telemetry::logMessage("AwaitButtonView error: " + error.describe(), telemetry::LogLevel::error);
    if (options_.presentErrorAlert) options_.presentErrorAlert(error.message().empty() ? error.describe() : error.message());
  }

  void setLoading(bool loading) {
    if (isLoading_ == loading) return;
    isLoading_ = loading;
    if (onChange) onChange();
  }

  Options options_;
  bool isLoading_ = false;
  bool fetching_ = false;
  std::optional<T> result_;
};

}  // namespace zorb::appui
