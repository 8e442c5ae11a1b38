/*
 * Reads and writes the mask's one setting under the same field name, so a saved value loads back.
 */
#include "platform/ui/Mask.h"

#include "platform/scene/ComponentFields.h"

namespace slidekit::platform {

void Mask::ReadFields(ComponentFields& fields) { showMaskGraphic = fields.Bool("showMaskGraphic", showMaskGraphic); }

void Mask::WriteFields(ComponentFieldWriter& fields) const { fields.Bool("showMaskGraphic", showMaskGraphic); }

}  // namespace slidekit::platform
