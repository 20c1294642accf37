// The debug output: standard error unless redirected.
#include "debug_output.h"

#include <iostream>
#include <ostream>

namespace Forms::Debug {

namespace {
std::ostream* currentSink = &std::cerr;
}

void WriteLine(std::string_view text) {
    *currentSink << text << '\n';
    // Flushed per line so the trace interleaves correctly with other output and survives a
    // crash right after it.
    currentSink->flush();
}

std::ostream* SetSink(std::ostream* sink) {
    std::ostream* previous = currentSink;
    currentSink = sink ? sink : &std::cerr;
    return previous;
}

}  // namespace Forms::Debug
