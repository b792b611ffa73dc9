#include "app/ui/file_attachment_view.h"

#include <cctype>

#include "app/telemetry/app_log.h"
#include "app/ui/attachment_asset_store.h"
#include "app/ui/attachment_preview_file.h"
#include "app/ui/button_view.h"
#include "app/ui/context_menu_item.h"
#include "app/ui/quick_look_preview.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/stroke_border.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/thumbnail_generator.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;
using models::FileMimeType;

namespace {

constexpr double kThumbnailSize = 160;

double dynamicTypeScale(ui::BuildContext& ctx) {
  const auto category = ctx.traits().preferredContentSizeCategory;
  return ui::pointSize(ui::TextStyle::body, category) / ui::defaultPointSize(ui::TextStyle::body);
}

// Upper case after every non-letter, lower case elsewhere.
std::string capitalisedWords(const std::string& s) {
  std::string out = s;
  bool startOfWord = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      c = static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
      startOfWord = false;
    } else {
      startOfWord = !std::isdigit(u);
    }
  }
  return out;
}

std::string withoutXPrefixes(std::string s) {
  for (auto at = s.find("x-"); at != std::string::npos; at = s.find("x-")) s.erase(at, 2);
  return s;
}

}  // namespace

const ui::EnvironmentKey<std::filesystem::path>& attachmentTemporaryFolderKey() {
  static const ui::EnvironmentKey<std::filesystem::path> key{"attachmentTemporaryFolder",
                                                             std::filesystem::temp_directory_path()};
  return key;
}

std::string FileAttachmentView::badgeText(const FileMimeType& type) {
  switch (type.kind()) {
    case FileMimeType::Kind::image_png:
    case FileMimeType::Kind::image_jpg:
    case FileMimeType::Kind::image_webp: return "Image";
    case FileMimeType::Kind::csv: return "CSV";
    case FileMimeType::Kind::json: return "JSON";
    case FileMimeType::Kind::yaml: return "YAML";
    case FileMimeType::Kind::xml: return "XML";
    case FileMimeType::Kind::toml: return "TOML";
    case FileMimeType::Kind::pdf: return "PDF";
    case FileMimeType::Kind::doc: return "Doc";
    case FileMimeType::Kind::spreadsheet: return "Sheet";
    case FileMimeType::Kind::text:
      if (type.ext() == "plain") return "Text";
      if (type.ext() == "markdown") return "Markdown";
      return capitalisedWords(withoutXPrefixes(type.ext()));
  }
  return "";
}

void FileAttachmentView::applyAssets(const std::vector<models::Asset>& assets,
                                     const models::MessageAttachment& attachment, FileAttachmentViewModel& model,
                                     const std::filesystem::path& temporaryFolder) {
  const models::Asset* asset = nullptr;
  for (const auto& a : assets) {
    if (a.localID == attachment.localID) {
      asset = &a;
      break;
    }
  }
  if (!asset) return;
  if (asset->data) {
    model.data.set(*asset->data);
    std::string_view bytes(reinterpret_cast<const char*>(asset->data->data()), asset->data->size());
    auto written = AttachmentPreviewFile::write(temporaryFolder, attachment.localID, attachment.filename,
                                                asset->filename, asset->mimeType, bytes);
    if (written) {
      model.localURL.set(foundation::Url::fileUrl(*written).absoluteString());
    } else {
      telemetry::logMessage("Couldn't create temporary file: " + written.error().describe(),
                            telemetry::LogLevel::error);
    }
  }
  model.mimeType.set(asset->mimeType);
}

ui::Node FileAttachmentView::CopyButton(std::shared_ptr<FileAttachmentViewModel> model) {
  return Component([model](ui::BuildContext& ctx) {
    ctx.observe(model);
    if (!model->data.get() || !model->mimeType.get()) return EmptyNode();
    std::weak_ptr<ui::View> window;
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();
    return Button(HStack({ImageNode(ui::Image::systemNamed("square.on.square")), Text("Copy")}), [model, window] {
      auto w = std::static_pointer_cast<ui::Window>(window.lock());
      const auto& data = model->data.get();
      if (!w || !data || !model->mimeType.get()) return;
      w->system().pasteboard.setItems(
          {{{model->mimeType.get()->uniformTypeIdentifier(), std::string(data->begin(), data->end())}}});
    });
  });
}

ui::Node ThumbnailImageView(std::string url, FileMimeType mimeType) {
  (void)mimeType;  // every file asks the generator; the label says PDF regardless
  return Component([url = std::move(url)](ui::BuildContext& ctx) {
    struct Holder {
      bool requested = false;
    };
    auto thumbnail = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    if (auto image = thumbnail.get()) {
      return ImageNode(*image)
          .resizable()
          .aspectRatio(std::nullopt, /*fill=*/false)
          .accessibilityLabel("PDF")
          .shadow(ui::Color::black().opacity(0.15), 10, 0, 5);
    }
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;
    const double scale = ctx.traits().displayScale > 0 ? ctx.traits().displayScale : 1;
    return ColorNode(ui::Color::clear()).onAppear([holder, thumbnail, timeline, url, scale] {
      auto generator = ui::ThumbnailGenerator::shared();
      if (holder->requested || !generator || !timeline) return;
      holder->requested = true;
      auto path = foundation::Url::parse(url);
      std::weak_ptr<Holder> weak = holder;
      generator->generateRepresentations(
          {path ? std::filesystem::path(path->path()) : std::filesystem::path(url), {kThumbnailSize, kThumbnailSize}, scale},
          [weak, thumbnail, timeline](std::optional<ui::Image> image, std::optional<Error> error) {
            // To the main queue, then one more turn before the state changes.
            timeline->post(0, [weak, thumbnail, timeline, image, error] {
              if (image) {
                timeline->post(0, [weak, thumbnail, image] {
                  if (weak.lock()) thumbnail.set(image);
                });
              } else if (error) {
                telemetry::logMessage("Thumbnail error: " + error->describe(), telemetry::LogLevel::warning);
              }
            });
          });
    });
  });
}

ui::Node FileAttachmentView(models::MessageAttachment attachment) {
  return Component([attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto store = ctx.environmentObject<AttachmentAssetStore>();
    auto model = ctx.state<std::shared_ptr<FileAttachmentViewModel>>(std::make_shared<FileAttachmentViewModel>()).get();
    ctx.observe(model);
    auto presentedURL = ctx.state<std::optional<std::string>>(std::nullopt);
    const double scale = dynamicTypeScale(ctx);
    const double horizontalPadding = 10 * scale, verticalPadding = 4 * scale, thumbnailPadding = 12 * scale,
                 bottomMargin = 5 * scale;
    const auto folder = ctx.environment(attachmentTemporaryFolderKey());

    ui::Node content;
    if (model->localURL.get() && model->mimeType.get()) {
      const std::string url = *model->localURL.get();
      ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
      ui::Node badge = Text(FileAttachmentView::badgeText(*model->mimeType.get()))
                           .font(ui::Font::preferred(ui::TextStyle::caption2))
                           .padding(ui::Edge::horizontal, horizontalPadding)
                           .padding(ui::Edge::vertical, verticalPadding)
                           .background(Capsule()
                                           .fill(ui::Color::system(ui::SystemColor::secondarySystemBackground).opacity(0.8))
                                           .overlay(StrokeBorder::standard(capsule)))
                           .padding(ui::Edge::bottom, bottomMargin)
                           .accessibilityIdentifier("badge");
      ui::Node tile = ColorNode(ui::Color::clear())
                          .overlay(ThumbnailImageView(url, *model->mimeType.get()).padding(thumbnailPadding))
                          .overlay(badge, ui::Alignment::bottom());
      content = Button(tile, [presentedURL, url] { presentedURL.set(url); }).buttonStyle(PlainButtonStyle());
    } else {
      content = ProgressViewShowAfterDelay(1.5);
    }

    std::optional<ContextMenuItem> item = ContextMenuItem{attachment.localID, FileAttachmentView::CopyButton(model)};
    ui::Node chip = ColorNode(ui::Color::system(ui::SystemColor::label).opacity(0.03)).overlay(content);
    chip = quickLookPreview(chip, presentedURL.binding()).preference(contextMenuItemKey(), item);
    if (!store) return chip;
    std::weak_ptr<FileAttachmentViewModel> weakModel = model;
    return chip.onReceive([store, weakModel, attachment, folder]() -> std::function<void()> {
      auto s = std::make_shared<runtime::Cancellable>(
          store->assets().sink([weakModel, attachment, folder](const std::vector<models::Asset>& assets) {
            auto m = weakModel.lock();
            if (!m) return;
            ui::withAnimation(ui::Animation::spring(0.5, 1), [&] {
              FileAttachmentView::applyAssets(assets, attachment, *m, folder);
            });
          }));
      return [s] { s->cancel(); };
    });
  });
}

}  // namespace zorb::appui
