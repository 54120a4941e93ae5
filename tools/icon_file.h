// An icon group of an executable (RT_GROUP_ICON and the RT_ICON images it
// names by id) written out as a standard .ico file.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/gbk.h"

namespace tools {

// The .ico file of a group: its directory with each entry's image offset in
// place of the resource id, then the images as they are (a PNG image stays
// PNG). image_by_id gives an image's bytes, empty when it is missing; an
// entry without its image is left out. Empty for a malformed group (short,
// not of type 1, fewer entries than its count) or one with no image left.
ui::Bytes IconFileFromGroup(const ui::Bytes& group, const std::function<ui::Bytes(uint16_t id)>& image_by_id);

}  // namespace tools
