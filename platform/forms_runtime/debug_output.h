// Debug output. In a debugging build (CMake option ORVANE_DEBUG_OUTPUT) Debug::Print writes one
// line to the debug output (standard error unless a test or benchmark redirects it, and the
// Debug window when the renderer shows one); in any other build it compiles to nothing and its
// argument is not evaluated into output.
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
// escaped by whoever formats it (the menu trace does) before it comes here. Outside a Block the
// line is written and flushed at once, in one write.
void WriteLine(std::string_view text);

// Where the lines go; nullptr restores standard error. Lines a Block still holds go to the
// previous sink first. Returns the previous sink.
std::ostream* SetSink(std::ostream* sink);

// What else is told of the output: the renderer's Debug window. It is handed every block of
// whole lines as the sink gets it, line breaks included, in order; the text is the sink's, byte
// for byte. nullptr: none. Returns the previous one.
using Window = void (*)(std::string_view lines);
Window SetWindow(Window window);

// While a Block lives (blocks nest), lines are gathered and written in pieces of at most
// kBlockBytes (a longer line alone), each one write and flush; what is left is written when the
// outermost Block ends. A dump of 65,336 rows then costs a few dozen writes, not one per row.
class Block {
  public:
    static constexpr size_t kBlockBytes = 64 * 1024;
    Block();
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

inline void Print(std::string_view text) {
    if constexpr (Enabled) {
        WriteLine(text);
    } else {
        (void)text;
    }
}

}  // namespace Forms::Debug
