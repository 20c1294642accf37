// The debug output: standard error unless redirected, and the Debug window if there is one.
#include "platform/forms_runtime/debug_output.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <ostream>
#include <string>

namespace Forms::Debug {

namespace {

std::ostream* currentSink = &std::cerr;
Window currentWindow = nullptr;

// The open Blocks and the lines they gather.
int blockDepth = 0;
std::string& Gathered() {
    static std::string gathered;
    return gathered;
}

// One write and one flush: the trace interleaves correctly with other output and survives a
// crash right after it.
void Emit(std::string_view lines) {
    if (lines.empty()) {
        return;
    }
    currentSink->write(lines.data(), static_cast<std::streamsize>(lines.size()));
    currentSink->flush();
    if (currentWindow != nullptr) {
        currentWindow(lines);
    }
}

void EmitGathered() {
    std::string& gathered = Gathered();
    Emit(gathered);
    gathered.clear();
}

}  // namespace

void WriteLine(std::string_view text) {
    if (blockDepth > 0) {
        std::string& gathered = Gathered();
        if (!gathered.empty() && gathered.size() + text.size() + 1 > Block::kBlockBytes) {
            EmitGathered();
        }
        if (gathered.capacity() < Block::kBlockBytes) {
            gathered.reserve(Block::kBlockBytes);
        }
        gathered.append(text).push_back('\n');
        return;
    }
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
    Emit(line);
}

std::ostream* SetSink(std::ostream* sink) {
    EmitGathered();
    std::ostream* previous = currentSink;
    currentSink = sink ? sink : &std::cerr;
    return previous;
}

Window SetWindow(Window window) {
    EmitGathered();
    const Window previous = currentWindow;
    currentWindow = window;
    return previous;
}

Block::Block() {
    ++blockDepth;
}

Block::~Block() {
    if (--blockDepth == 0) {
        EmitGathered();
        // A dump of a large tree leaves no 64 KiB behind for the rest of the session.
        std::string().swap(Gathered());
    }
}

}  // namespace Forms::Debug
