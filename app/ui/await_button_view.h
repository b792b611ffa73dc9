// AwaitButtonView: a ButtonView whose press needs a value that must first be
// fetched (a share link created on the server, say), drawn from an
// AwaitButtonModel the view owns for as long as it keeps its identity. The
// label gets the pressed and the loading flags. Unless loading waits for a
// press, the load starts when the view appears; a failure is shown in the
// app's error alert (unless the client cancelled the request), and the next
// press loads again.
//
// Declarative node; built and run on the main loop. `loadingAction` must
// complete on the main loop; a completion after the view has gone is
// dropped.
//
//   Node share = AwaitButtonView<std::string>(true,
//       [&](auto done) { api.createShareLink(id, std::move(done)); },
//       [&](const std::string& url) { share(url); },
//       [](bool pressed, bool loading) { return loadingOverlay(Image(shareIcon), loading, false); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/await_button_model.h"
#include "app/ui/button_view.h"
#include "app/ui/error_alert.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

template <class T>
ui::Node AwaitButtonView(bool onlyLoadOnPress,
                         std::function<void(typename AwaitButtonModel<T>::Completion)> loadingAction,
                         std::function<void(const T&)> pressAction,
                         std::function<ui::Node(bool isPressed, bool isLoading)> label) {
  using Model = AwaitButtonModel<T>;
  return ui::nodes::Component([onlyLoadOnPress, loadingAction = std::move(loadingAction),
                               pressAction = std::move(pressAction),
                               label = std::move(label)](ui::BuildContext& ctx) {
    // Bumped on every change of the model, so the label follows it.
    auto revision = ctx.state<int>(0);
    struct Holder {
      std::shared_ptr<Model> model;
      std::weak_ptr<ui::View> window;
    };
    std::shared_ptr<Holder> holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    if (ui::Window* w = ctx.window()) holder->window = w->sharedSelf();
    if (!holder->model) {
      std::weak_ptr<Holder> weakHolder = holder;
      holder->model = Model::make({
          .onlyLoadOnPress = onlyLoadOnPress,
          .loadingAction = loadingAction,
          .pressAction = pressAction,
          .presentErrorAlert =
              [weakHolder](const std::string& message) {
                auto h = weakHolder.lock();
                auto w = h ? h->window.lock() : nullptr;
                presentErrorAlert(static_cast<ui::Window*>(w.get()), message);
              },
      });
      holder->model->onChange = [revision] { revision.set(revision.get() + 1); };
    }
    std::shared_ptr<Model> m = holder->model;
    const bool loading = m->isLoading();
    std::weak_ptr<Model> weak = m;
    return ButtonView([weak] {
                        if (auto mm = weak.lock()) mm->press();
                      },
                      [label, loading](bool pressed) { return label(pressed, loading); })
        .task([weak] {
          if (auto mm = weak.lock()) mm->appear();
        });
  });
}

}  // namespace zorb::appui
