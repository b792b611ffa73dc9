// The fixture of the chat view model's end-to-end turns
// (chat_view_model_send_test.cpp, chat_view_model_resend_test.cpp): the view
// model on a real conversation store against the development backend.
#pragma once

#include "app/chat/chat_view_model_fixture.h"

namespace zorb::chat::testing {

class ChatViewModelSendTest : public ChatViewModelFixture {};

}  // namespace zorb::chat::testing
