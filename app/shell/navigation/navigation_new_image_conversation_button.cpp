/*
 * Runs the tap that leads from the image gallery to a fresh conversation, working through the main
 * view model and the borrowed chat targets, and builds the button whose action the caller
 * supplies.
 */
#include "app/shell/navigation/navigation_new_image_conversation_button.h"

#include "app/chat/chat_composition_manager.h"
#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"

namespace zorb::shell::navigation {

void startNewImageConversation(const NewImageConversationTargets& t) {
  MainViewModel& main = *t.mainViewModel;
  auto users = main.userManager();
  if (t.lightImpact && users && users->get(chat::keys::hapticFeedbackGeneral)) t.lightImpact();
  auto store = main.conversationsManager();
  // Without a store only the conversation steps are skipped; the gallery still closes and the
  // composer still switches to images.
  if (store) {
    store->channels().askToPrepareForNewConversation();
    store->startNewConversation();
  }
  main.generatedContentManager()->showImageGallery.send(false);
  if (t.isTemporaryChat) t.isTemporaryChat->send(false);
  if (t.composition) {
    // A local copy, published twice: the first still carries any earlier capability, the second
    // keeps the image override and drops it.
    models::Composition c = t.composition->composition();
    c.properties.toolOverrides = models::withImageGeneration(c.properties.toolOverrides, true);
    t.composition->setComposition(c);
    c.properties.capability.reset();
    t.composition->setComposition(std::move(c));
    t.composition->becomeFirstResponder(true);
  }
  // Voice mode restarts even without a store; the keyboard request needs one.
  if (main.presentation().isVoicePresented().value()) {
    main.voiceMode().startNewAudioConversation(voice::VoiceModeEntryPoint::newConversation);
  } else if (store) {
    store->channels().askInputFieldFocus(true);
  }
}

ui::Node NavigationNewImageConversationButton(NavigationAlignment alignment, double offsetSize,
                                              std::function<void()> action) {
  return NavigationButton(navigationAssetIcon("zorb-make-image", offsetSize), alignment, std::move(action))
      .accessibilityLabel("Generate new image");
}

}  // namespace zorb::shell::navigation
