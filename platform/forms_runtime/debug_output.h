// Debug output. In a debugging build (CMake option ORVANE_DEBUG_OUTPUT) Debug::Print writes one
// line to the debug output (standard error unless a test or benchmark redirects it); in any
// other build it compiles to nothing and its argument is not evaluated into output.
#pragma once

#include <iosfwd>
#include <string_view>

namespace Forms::Debug {

#ifdef ORVANE_DEBUG_OUTPUT
inline constexpr bool Enabled = true;
#else
inline constexpr bool Enabled = false;
#endif

// Writes text and a line break to the current sink, byte for byte: text that a user typed is
// escaped by whoever formats it (the menu trace does) before it comes here.
void WriteLine(std::string_view text);

// Where the lines go; nullptr restores standard error. Returns the previous sink.
std::ostream* SetSink(std::ostream* sink);

inline void Print(std::string_view text) {
    if constexpr (Enabled) {
        WriteLine(text);
    } else {
        (void)text;
    }
}

}  // namespace Forms::Debug
