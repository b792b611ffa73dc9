/*
 * Defines the special members memberwise in one unit; a copy duplicates the handlers but shares
 * the loop and the timeline, which are plain pointers.
 */
#include "app/imagegen/viewer/lightbox_services.h"

namespace zorb::imagegen {

LightboxServices::LightboxServices() = default;
LightboxServices::LightboxServices(const LightboxServices&) = default;
LightboxServices::LightboxServices(LightboxServices&&) noexcept = default;
LightboxServices& LightboxServices::operator=(const LightboxServices&) = default;
LightboxServices& LightboxServices::operator=(LightboxServices&&) noexcept = default;
LightboxServices::~LightboxServices() = default;

}  // namespace zorb::imagegen
