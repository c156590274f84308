#pragma once
// Which of libtiff's warnings refuse a picture. libtiff warns both when it
// goes on past damage (a CCITT row cut short, a PackBits run past its row,
// a JPEG strip cut short) and when a file is merely old or odd but decodes as
// meant (old-style LZW codes, a tag it does not know). Only the first kind
// refuses; an error always does.

#include <string_view>

namespace readers {

// True unless `format`, the format string libtiff hands its warning
// handler, is one of the warnings known to leave the pixels as the file
// means them. A warning not known is taken as damage.
bool tiffWarningMeansDamage(std::string_view format);

}  // namespace readers
