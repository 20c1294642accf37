// The debug output: standard error unless redirected.
#include "platform/forms_runtime/debug_output.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <ostream>
#include <string>

namespace Forms::Debug {

namespace {
std::ostream* currentSink = &std::cerr;
}

void WriteLine(std::string_view text) {
    // The text and its line break in one insertion: standard error is unit-buffered, so each
    // insertion is a write of its own. A trace row fits the buffer on the stack.
    std::array<char, 512> buffer;
    std::string longLine;
    std::string_view line;
    if (text.size() < buffer.size()) {
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer[text.size()] = '\n';
        line = std::string_view(buffer.data(), text.size() + 1);
    } else {
        longLine.reserve(text.size() + 1);
        longLine.append(text).push_back('\n');
        line = longLine;
    }
    currentSink->write(line.data(), static_cast<std::streamsize>(line.size()));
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
