#include "app/markdown/content/markdown_content_services.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/markdown/components/renderer.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/telemetry/app_log.h"

namespace zorb::markdown {

namespace {

[[noreturn]] void missing(const char* owner, const char* what) {
  std::fprintf(stderr, "%s: made without %s\n", owner, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void MarkdownContentServices::logLine(std::string_view message, telemetry::LogLevel level) const {
  if (log) {
    log(message, level);
  } else {
    telemetry::logMessage(message, level);
  }
}

void MarkdownContentServices::printLine(const std::string& line) const {
  if (print) {
    print(line);
  } else {
    std::cerr << line << std::endl;
  }
}

void requireViewServices(const MarkdownContentServices* services, const char* owner) {
  if (!services) missing(owner, "its markdown services");
  if (!services->highlighter) missing(owner, "its code highlighter");
  if (!services->cardView) missing(owner, "its answer-card views");
}

void requireRenderServices(const MarkdownContentServices* services, const char* owner) {
  requireViewServices(services, owner);
  if (!services->renderer || !services->renderer->typesetter.isSet()) missing(owner, "its formula typesetter");
  if (!services->views || !services->views->makeContentLoader || !services->views->legacyView) {
    missing(owner, "its declarative markdown views");
  }
}

}  // namespace zorb::markdown
