// Survey: the inline survey attached to a reply, held as the wire schema's
// message; two surveys are equal when title, survey name, elements and
// unknown fields are equal.
//
//   Survey s;
//   s->set_survey_title("How did we do?");
#pragma once

#include "app/models/wire_value.h"

namespace zorb_api {
class Survey;
}  // namespace zorb_api

namespace zorb::models {

using Survey = WireValue<zorb_api::Survey>;

}  // namespace zorb::models
