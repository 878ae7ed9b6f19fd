// Lowering A to Z in long texts, and telling ASCII texts apart, (the paths every list and run index keys by), eight
// bytes at a time; swapping the case of A to Z for folder probes.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// AsciiLowerCase of text written to out (text.size() bytes): only A to Z change, every other byte is kept.
// True when every byte was ASCII.
bool AsciiLowerInto(std::string_view text, char* out);

// True when every byte of text is below 0x80.
bool IsAscii(std::string_view text);

// True when text holds a letter A to Z or a to z: a name whose case can be swapped to probe a folder.
bool HasAsciiLetter(std::string_view text);

// text with A to Z and a to z swapped, every other byte kept.
std::string SwapAsciiCase(std::string_view text);

} // namespace qorv
