/*
 * Returns the bytes unchanged, as a copy the caller owns.
 */
#include "ShownText.h"

namespace installer::platform {

std::string ShownText(std::string_view bytes) {
    return std::string(bytes);
}

} // namespace installer::platform
