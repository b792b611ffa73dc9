/*
 * With the gate on, a tap flips the button's own open flag and leaves the toolbar alone. With it
 * off, the tap goes out through the toolbar's presented flag and comes back through the
 * subscription made in create, which writes the same open flag. Both routes meet in the one value
 * that dims the label.
 */
#include "app/input/model_selector_button_model.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

std::shared_ptr<ModelSelectorButtonModel> ModelSelectorButtonModel::create(std::shared_ptr<ToolbarViewModel> toolbar,
                                                                           std::string namespaceID) {
  std::shared_ptr<ModelSelectorButtonModel> model(new ModelSelectorButtonModel(std::move(toolbar), std::move(namespaceID)));
  std::weak_ptr<ModelSelectorButtonModel> weak = model;
  // dropFirst skips the value the subject already holds, so only changes after creation reach the
  // flag. The toolbar must not be null here.
  model->mirror_ = model->toolbar_->isModelSelectorPresented.dropFirst().sink([weak](const bool& presented) {
    if (auto self = weak.lock()) self->isPopoverPresented_ = presented;
  });
  return model;
}

ModelSelectorButtonModel::ModelSelectorButtonModel(std::shared_ptr<ToolbarViewModel> toolbar, std::string namespaceID)
    : toolbar_(std::move(toolbar)), namespaceID_(std::move(namespaceID)) {}

std::string_view ModelSelectorButtonModel::iconAsset(models::ZorbLanguageModelMode mode) {
  switch (mode) {
    case models::ZorbLanguageModelMode::auto_:
      return "zorb-rocket";
    case models::ZorbLanguageModelMode::fast:
      return "zorb-bolt";
    case models::ZorbLanguageModelMode::expert:
      return "zorb-think";
    case models::ZorbLanguageModelMode::brontal:
      return "zorb-brontal-grid";
    case models::ZorbLanguageModelMode::unknown:
      return "zorb-star";
  }
  // Reached only by a value outside the listed enumerators, such as one made by a cast.
  return "zorb-star";
}

void ModelSelectorButtonModel::appeared(bool controlMenuGateOn) {
  ZORB_ASSERT_UI_THREAD();
  if (!controlMenuGateOn) toolbar_->setModelSelectorNamespaceID(namespaceID_);
}

void ModelSelectorButtonModel::tap(bool controlMenuGateOn) {
  ZORB_ASSERT_UI_THREAD();
  if (controlMenuGateOn) {
    isPopoverPresented_ = !isPopoverPresented_;
    return;
  }
  // The namespace is stored before the flag changes, so whoever reacts to the flag finds this
  // button's namespace.
  toolbar_->setModelSelectorNamespaceID(namespaceID_);
  toolbar_->isModelSelectorPresented.send(!toolbar_->isModelSelectorPresented.value());
}

}  // namespace zorb::input
