#include "app/shell/view_model.h"

#include <cstdio>

namespace zorb::shell {

ViewModel::ViewModel(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop)
    : ttftStore(std::move(documents), loop, [](std::string_view line) {
        // The store's two notices are diagnostics: standard error, never
        // the reply on standard output.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      }) {}

}  // namespace zorb::shell
