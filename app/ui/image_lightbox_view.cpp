/*
 * Assembles the lightboxes from shared parts: frame() stacks title, pages and bar, and bar()
 * chooses its buttons from the selected picture. SingleImageLightboxView wraps its picture in a
 * model and goes through ImageLightboxView. GalleryImageLightboxView keeps a page index of its own
 * and stores pictures in the model as they load, which is what lets the bar appear for them. Both
 * pagers observe the model, so a change to it rebuilds pages and bar together. The callbacks in
 * LightboxServices are tested before they are called, so an unset one drops only its own effect.
 */
#include "app/ui/image_lightbox_view.h"

#include "app/ui/button_view.h"
#include "app/ui/paging_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

const ui::Color kPrimary = ui::Color::system(ui::SystemColor::label);

// `height` frames the symbol alone and not the whole label, so titles in one bar line up even
// though the symbols differ in height.
ui::Node buttonContent(const std::string& title, const std::string& imageName, double height) {
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 4},
                {ImageNode(ui::Image::systemNamed(imageName))
                     .font(ui::Font::preferred(ui::TextStyle::body))
                     .fontWeight(ui::FontWeight::semibold)
                     .frame(std::nullopt, height),
                 Text(title).font(ui::Font::preferred(ui::TextStyle::footnote)).fontWeight(ui::FontWeight::medium)});
}

// Returns a builder and not a node, because the button that receives it decides when `done` turns
// true. The bar calls it with false itself when the service supplies no button.
LightboxServices::Label saveLabel(double height) {
  return [height](bool done) {
    return buttonContent(done ? "Downloaded" : "Download", done ? "checkmark" : "arrow.down.to.line", height);
  };
}

// Writes the picture and offers it to the share sheet; nothing when the
// picture cannot be written.
void share(const LightboxServices& services, const ui::Image& image) {
  if (!services.writeImageToTemporaryFile) return;
  auto file = services.writeImageToTemporaryFile(image);
  if (file && services.presentShareSheet) services.presentShareSheet({file->string()});
}

void log(const LightboxServices& services, const std::string& event,
         const std::optional<telemetry::AnalyticsProperties>& properties) {
  if (services.logEvent) services.logEvent(event, properties);
}

// Filled by position, so the order of the fields matters. The reply lightbox passes {60, 80, 60,
// 30, 80}; the gallery, with its default buttonSize of 45, ends up with {45, 45, 45, 25, 45}.
// editWidth also frames the Share and Save items.
struct BarLayout {
  double editWidth, downloadWidth, height;  // item frames
  double labelHeight;
  double buttonSize;  // handed to the save and download buttons
};

// What the bar does, for one lightbox.
struct BarActions {
  std::function<void(const models::GeneratedImage&, const ui::Image&)> edit;
  std::function<void(const ui::Image&)> share;
  std::optional<telemetry::AnalyticsProperties> downloadProperties;
};

ui::Node bar(const std::shared_ptr<GeneratedImagesViewModel>& model, int index,
             const std::shared_ptr<const LightboxServices>& services, const BarLayout& layout,
             const BarActions& actions) {
  const models::GeneratedImage* picture = model->selected(index);
  const ui::Image* image = picture ? model->imageFor(*picture) : nullptr;
  if (!picture || !image) return EmptyNode();
  // The button handlers run after this build, when the model may have changed, so they capture
  // copies and not the two pointers.
  const models::GeneratedImage record = *picture;
  const ui::Image shown = *image;
  // The stack has no spacing of its own; spacers before, between and after the items share what is
  // left. In a bar 390 wide, items of 60, 80 and 60 leave 190, or 47.5 for each of four spacers.
  std::vector<ui::Node> items{Spacer()};
  if (record.url) {
    items.push_back(ButtonView([actions, record, shown] { actions.edit(record, shown); },
                               [h = layout.labelHeight](bool) { return buttonContent("Edit", "wand.and.stars", h); })
                        .frame(layout.editWidth, layout.height)
                        .accessibilityIdentifier("lightbox.edit"));
    items.push_back(Spacer());
    items.push_back((services->downloadImageButton
                         ? services->downloadImageButton({record}, actions.downloadProperties, layout.buttonSize,
                                                         saveLabel(layout.labelHeight))
                         : saveLabel(layout.labelHeight)(false))
                        .frame(layout.downloadWidth, layout.height)
                        .accessibilityIdentifier("lightbox.download"));
    items.push_back(Spacer());
    items.push_back(ButtonView([actions, shown] { actions.share(shown); },
                               [h = layout.labelHeight](bool) { return buttonContent("Share", "square.and.arrow.up", h); })
                        .buttonStyle(UnstyledButtonStyle())
                        .frame(layout.editWidth, layout.height)
                        .accessibilityIdentifier("lightbox.share"));
  } else {
    items.push_back((services->saveImageButton
                         ? services->saveImageButton(shown, layout.buttonSize, saveLabel(layout.labelHeight))
                         : saveLabel(layout.labelHeight)(false))
                        .frame(layout.editWidth, layout.height)
                        .accessibilityIdentifier("lightbox.save"));
    items.push_back(Spacer());
    // The share link shares the picture itself and logs without properties.
    items.push_back(Button(buttonContent("Share", "square.and.arrow.up", layout.labelHeight),
                           [services, shown] {
                             log(*services, "image_lightbox_share_pressed", std::nullopt);
                             share(*services, shown);
                           })
                        .buttonStyle(UnstyledButtonStyle())
                        .frame(layout.editWidth, layout.height)
                        .accessibilityIdentifier("lightbox.shareLink"));
  }
  items.push_back(Spacer());
  return HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, std::move(items));
}

// Never returns null, so callers can dereference the result unchecked.
std::shared_ptr<const LightboxServices> servicesOf(ui::BuildContext& ctx) {
  if (auto s = ctx.environmentObject<LightboxServices>()) return s;
  // One instance with every callback unset, shared by all lightboxes built without services: their
  // bars show plain labels for Save and Download, and the other actions skip what they cannot
  // reach.
  static const auto none = std::make_shared<const LightboxServices>();
  return none;
}

// The gallery's page for a picture that failed to load, or for which no request could be made.
ui::Node errorPlaceholder() {
  return ZStack({ColorNode(kPrimary.opacity(0.03)),
                 ImageNode(ui::Image::systemNamed("exclamationmark.triangle"))
                     .font(ui::Font::preferred(ui::TextStyle::title2))
                     .foregroundColor(kPrimary)
                     .opacity(0.1)})
      .accessibilityIdentifier("lightbox.errorPlaceholder");
}

// Title (when there is one), pages, bar, and the close button at the top.
ui::Node frame(std::optional<std::string> title, ui::Node pages, ui::Node barNode) {
  std::vector<ui::Node> rows;
  rows.push_back((title ? Text(*title).font(ui::Font::preferred(ui::TextStyle::headline)) : EmptyNode())
                     .frame(std::nullopt, 44));
  rows.push_back(pages);
  rows.push_back(barNode.padding(ui::Edge::bottom, 8));
  return toolbarDismissButton(VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(rows))
                                  .foregroundColor(kPrimary),
                              ToolbarPlacement::primaryAction);
}

// Two items a and b give ["a", "b"], and an empty list gives []. Quotes inside an item are not
// escaped.
std::string listText(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += "\"" + items[i] + "\"";
  }
  return out + "]";
}

}  // namespace

// The static local gives every caller the same key object, made on first use.
const ui::PreferenceKey<std::optional<ZoomTransitionSource>>& zoomTransitionSourceKey() {
  static const ui::PreferenceKey<std::optional<ZoomTransitionSource>> key{"navigationZoomTransitionSource", std::nullopt};
  return key;
}

// Both optional properties are written as explicit nulls, so the keys are present in every event.
// For three pictures with urls a, none and c, and index 1, media_url is null and all_media_urls is
// ["a", "c"].
telemetry::AnalyticsProperties lightboxAnalyticsProperties(const std::optional<std::string>& responseChatItemId,
                                                           const std::vector<models::GeneratedImage>& images,
                                                           int selectedIndex) {
  telemetry::AnalyticsProperties properties;
  properties["response_chat_item_id"] =
      responseChatItemId ? telemetry::AnalyticsValue(*responseChatItemId) : telemetry::AnalyticsValue(telemetry::AnalyticsNull{});
  std::optional<std::string> mediaURL;
  // An index outside the list, as with an empty one, gives a null media_url. The check for a
  // negative value must come before the cast to an unsigned type.
  if (selectedIndex >= 0 && selectedIndex < static_cast<int>(images.size())) {
    mediaURL = images[static_cast<std::size_t>(selectedIndex)].url;
  }
  properties["media_url"] = mediaURL ? telemetry::AnalyticsValue(*mediaURL) : telemetry::AnalyticsValue(telemetry::AnalyticsNull{});
  std::vector<std::string> urls;
  for (const auto& image : images) {
    if (image.url) urls.push_back(*image.url);
  }
  properties["all_media_urls"] = telemetry::AnalyticsValue(listText(urls));
  return properties;
}

ui::Node ImageLightboxView(std::optional<std::string> responseChatItemId,
                           std::shared_ptr<GeneratedImagesViewModel> model) {
  return Component([responseChatItemId, model](ui::BuildContext& ctx) {
    ctx.observe(model);
    auto services = servicesOf(ctx);
    auto dismiss = ctx.environment(PresentationEnvironment::dismiss());
    const int index = model->selectedImageIndex.get();
    std::vector<ui::Node> pages;
    for (const auto& picture : model->generatedImages.get()) {
      const ui::Image* image = model->imageFor(picture);
      // A picture not in memory still gets a page, with no image in it, so page numbers stay equal
      // to positions in generatedImages.
      pages.push_back(ImageScrollView(image ? std::optional<ui::Image>(*image) : std::nullopt, services->centersOnLayout));
    }
    // A closure and not a value, so an event logged at a press describes the page selected at that
    // moment.
    auto properties = [responseChatItemId, model] {
      return lightboxAnalyticsProperties(responseChatItemId, model->generatedImages.get(),
                                         model->selectedImageIndex.get());
    };
    BarActions actions;
    actions.edit = [services, dismiss, properties](const models::GeneratedImage& picture, const ui::Image& image) {
      // Dismissing comes last, once the picture is handed over and the event logged.
      if (services->addAttachment) services->addAttachment(picture, image);
      log(*services, "image_lightbox_edit_pressed", properties());
      dismiss();
    };
    actions.share = [services, properties](const ui::Image& image) {
      // Logged before the file is written, so the event counts presses, including those where no
      // share sheet follows.
      log(*services, "image_lightbox_share_pressed", properties());
      share(*services, image);
    };
    // Unlike the other two actions this is computed at build time, because the download button
    // takes finished properties. Observing the model keeps it current: a page change rebuilds the
    // bar.
    actions.downloadProperties = properties();
    return frame("Photo", PagingView(model->selectedImageIndex.binding(), std::move(pages)),
                 bar(model, index, services, {60, 80, 60, 30, 80}, actions));
  });
}

ui::Node GalleryImageLightboxView(std::shared_ptr<GeneratedImagesViewModel> model, int selectedImageIndex,
                                  std::string namespaceID, double buttonSize) {
  return Component([model, selectedImageIndex, namespaceID, buttonSize](ui::BuildContext& ctx) {
    ctx.observe(model);
    auto services = servicesOf(ctx);
    auto dismiss = ctx.environment(PresentationEnvironment::dismiss());
    // The argument only seeds this state. Paging the gallery changes the state and leaves the
    // model's own selectedImageIndex as it was.
    auto selection = ctx.state<int>(selectedImageIndex);
    const int index = selection.get();
    std::vector<ui::Node> pages;
    for (const auto& picture : model->generatedImages.get()) {
      ui::Node page;
      // Assigned inside the condition below, so the loading branch runs only when a request was
      // really made; a url that yields none falls through to the placeholder.
      std::optional<AuthenticatedRequest> request;
      if (const ui::Image* image = model->imageFor(picture)) {
        page = ImageScrollView(*image, services->centersOnLayout);
      } else if (picture.url && services->makeImageRequest && (request = services->makeImageRequest(*picture.url))) {
        // The loader's closure outlives this loop, so it takes the id and the gate by value and
        // not the loop's reference.
        const std::string id = picture.id;
        auto gate = services->centersOnLayout;
        page = LazyImage(*request, services->pipeline, [model, id, gate](const LazyImageState& state) -> ui::Node {
          if (state.image) {
            ui::Image loaded = *state.image;
            // Stored when the page appears and not while it is being built, since storing changes
            // the model this component observes. After that imageFor finds the picture, the next
            // build takes the first branch, and the bar gets its buttons.
            return ImageScrollView(loaded, gate).onAppear([model, id, loaded] { model->store(id, loaded); });
          }
          // Tested after the image, so a state that carries both shows the picture. With neither,
          // the page shows a spinner.
          if (state.error) return errorPlaceholder();
          return ZStack({ColorNode(ui::Color::clear()), ProgressView()});
        });
      } else {
        page = errorPlaceholder();
      }
      // The id comes from the picture and not from its position, so a page keeps its identity when
      // its content goes from spinner to picture or when the list around it changes.
      pages.push_back(ZStack({page}).id("gallery." + picture.id));
    }
    BarActions actions;
    actions.edit = [services, dismiss](const models::GeneratedImage& picture, const ui::Image& image) {
      // The gallery is hidden before the picture reaches the composer, and this lightbox closes
      // last.
      if (services->hideImageGallery) services->hideImageGallery();
      if (services->addAttachment) services->addAttachment(picture, image);
      log(*services, "image_lightbox_edit_pressed", std::nullopt);
      dismiss();
    };
    actions.share = [services](const ui::Image& image) {
      log(*services, "image_lightbox_share_pressed", std::nullopt);
      share(*services, image);
    };
    ui::Node body = frame(std::nullopt, PagingView(selection.binding(), std::move(pages)),
                          bar(model, index, services, {buttonSize, buttonSize, buttonSize, 25, buttonSize}, actions));
    std::optional<ZoomTransitionSource> zoom;
    const models::GeneratedImage* shown = model->selected(index);
    // Uses the page shown now and not the one first tapped, so after paging from the first picture
    // to the third, the zoom source names the third. Before system 18, or with no selected
    // picture, the preference carries nullopt.
    if (shown && ctx.environment(ui::SystemVersion::key()).isAtLeast(18)) zoom = ZoomTransitionSource{shown->id, namespaceID};
    return body.preference(zoomTransitionSourceKey(), zoom);
  });
}

ui::Node SingleImageLightboxView(ui::Image image) {
  return Component([image](ui::BuildContext& ctx) {
    // Kept in state so that a rebuild goes on using the same model, and with it the page
    // selection, instead of starting over.
    auto model = ctx.state<std::shared_ptr<GeneratedImagesViewModel>>(GeneratedImagesViewModel::forImage(image)).get();
    return ImageLightboxView(std::nullopt, model);
  });
}

}  // namespace zorb::appui
