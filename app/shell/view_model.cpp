#include "app/shell/view_model.h"

#include <cstdio>
#include <mutex>

namespace zorb::shell {

namespace {

std::optional<std::filesystem::path> gDocuments;
runtime::MainLoop* gLoop = nullptr;

}  // namespace

void ViewModel::configureShared(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop) {
  gDocuments = std::move(documents);
  gLoop = loop;
}

ViewModel& ViewModel::shared() {
  // Made on first use and kept for the life of the process.
  static ViewModel* instance = new ViewModel(gDocuments, gLoop);
  return *instance;
}

ViewModel::ViewModel(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop)
    : ttftStore(std::move(documents), loop, [](std::string_view line) {
        // The store's two notices are diagnostics: standard error, never
        // the reply on standard output.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      }) {}

}  // namespace zorb::shell
