// Links the app is opened with: any text parses as a URL or as an error;
// a parsed URL's text parses again to the same URL, and components that
// write out read back to the same text; the deep-link router takes any
// link (at a cold start or not) without failing, whatever it sends on.
#include <filesystem>

#include "app/shell/managers/deeplink_manager.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/foundation/url.h"
#include "platform/runtime/clock.h"

namespace zorb::shell {
namespace {

void parseURL(std::string_view text) {
  Result<foundation::Url> url = foundation::Url::parse(text);
  if (url) {
    Result<foundation::Url> again = foundation::Url::parse(url->absoluteString());
    ZORB_FUZZ_CHECK_OK(again);
    ZORB_FUZZ_CHECK(*again == *url);
    (void)url->path();
    (void)url->queryItems();
    (void)url->lastPathComponent();
    (void)url->queryValue("id");
  }
  Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(text);
  if (!components) return;
  Result<std::string> written = components->string();
  if (!written) return;
  Result<foundation::UrlComponents> read = foundation::UrlComponents::parse(*written);
  ZORB_FUZZ_CHECK_OK(read);
  Result<std::string> rewritten = read->string();
  ZORB_FUZZ_CHECK_OK(rewritten);
  ZORB_FUZZ_CHECK(*rewritten == *written);
}

struct Router {
  foundation::ScratchFolder folder{"zorb-fuzz-deeplink"};
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::shared_ptr<ViewModel> viewModel = std::make_shared<ViewModel>(std::nullopt, nullptr);
  std::unique_ptr<DeeplinkManager> manager;

  Router() {
    std::filesystem::create_directories(folder / "transfer");
    DeeplinkConfig config;
    config.webHost = "zorb.example";
    config.accountsHost = "accounts.zorb.example";
    config.voltaraRedirectURL = "https://owner.voltara.example/authz_redirect";
    config.transferFolder = folder / "transfer";
    config.receivedFilesFolder = folder / "received";
    config.maxImageBytes = 1 << 20;
    DeeplinkHooks hooks;
    hooks.loop = &loop;
    hooks.dynamicConfig = [](const std::string& name) {
      return name == "short_id_to_model_id_map" ? foundation::Json{{"f", "zorb-4-fast"}} : foundation::Json::object();
    };
    hooks.availableModelIDs = [] { return std::optional(std::vector<std::string>{"zorb-4-fast"}); };
    hooks.imageFromBytes = [](const foundation::Data&) -> std::shared_ptr<const models::PlatformImage> {
      return nullptr;
    };
    manager = std::make_unique<DeeplinkManager>(config, *viewModel, hooks);
  }
};

void route(std::string_view text) {
  static Router* router = new Router();
  const std::string link(text);
  (void)router->manager->linkKind(link);
  router->manager->handleURL(link, false);
  router->manager->handleURL(link, true);
  // What the links scheduled (a cold start's image link, say) runs too.
  router->loop.advance(std::chrono::seconds(2));
}

}  // namespace
}  // namespace zorb::shell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zorb::fuzz::textOf(data, size);
  zorb::shell::parseURL(text);
  zorb::shell::route(text);
  return 0;
}
