// CodeRunRequest and CodeRunResult: source the backend's code runner
// compiles or runs ("latex", "python", ...), and what came of it. A run that
// failed is still a result: `success` says how it went.
//
// Plain values.
//
//   CodeRunRequest request{.language = "latex", .code = source};
//   CodeRunResult result = co_await backend->runCode(std::move(request));
//   auto pdf = result.outputFiles.find("document.pdf");
#pragma once

#include <map>
#include <string>

namespace zorb::models {

struct CodeRunRequest {
  std::string language;
  std::string code;

  friend bool operator==(const CodeRunRequest&, const CodeRunRequest&) = default;
};

struct CodeRunResult {
  bool success = false;
  std::string standardOutput;
  std::string standardError;
  // File name to the address the file can be downloaded from.
  std::map<std::string, std::string> outputFiles;

  friend bool operator==(const CodeRunResult&, const CodeRunResult&) = default;
};

}  // namespace zorb::models
