// The runtime's text helpers, as plain C++ on the program's UTF-8 strings. Lengths and counts
// are in bytes: that is what the menu functions write and count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms_runtime/runtime_types.h"

namespace Forms {

// A text of n blanks (none for n < 1).
std::string Space(int32_t n);

// The leftmost n bytes of text (all of it when n is larger, none for n < 1).
std::string Left(std::string_view text, int32_t n);

// Length in bytes.
int32_t Len(std::string_view text);

// Formats a number with a digit pattern: each '0' is a digit that is always written, so "00"
// gives at least two digits, zero-filled (1 -> "01", 100 -> "100", -5 -> "-05"). Any other
// character of the pattern is copied as it stands.
std::string Format(int32_t number, std::string_view pattern);
inline std::string Format(Integer number, std::string_view pattern) {
    return Format(number.Widen(), pattern);
}

}  // namespace Forms
