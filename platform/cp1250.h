// Windows-1250 <-> UTF-8: text inside the program is UTF-8; files, network
// messages, exports, logs and dumps carry Windows-1250. Decoding maps every
// byte to a character (the five bytes that Windows-1250 leaves undefined map
// to the code points of the same value), so decode then encode returns the
// original bytes exactly. A character Windows-1250 cannot hold becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Cp1250ToUtf8(std::string_view bytes);
std::string Utf8ToCp1250(std::string_view utf8);
// Length of a UTF-8 text in Windows-1250 bytes.
std::size_t Cp1250Length(std::string_view utf8);

}  // namespace platform
