/*
 * Passes the constructor's arguments on to ttftStore, putting a callback that does nothing in
 * place of an empty notice.
 */
#include "app/shell/view_model.h"

namespace zorb::shell {

ViewModel::ViewModel(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop,
                     TTFTStore::Report notice)
    : ttftStore(std::move(documents), loop, notice ? std::move(notice) : [](std::string_view) {}) {}

}  // namespace zorb::shell
