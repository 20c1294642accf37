// UTF-8 cutting for GetMenuStringA (see utf8_cut.h).
#include "platform/utf8_cut.h"

namespace WindowServiceInternal {

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[at]; 0 when none does (a
// continuation byte, a byte that never appears in UTF-8, an overlong form, a surrogate, a code
// point above U+10FFFF, or a sequence cut short).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) -> unsigned {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u;
    };
    const auto follows = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byte(i);
        return b >= low && b <= high;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return follows(at + 1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

// A lead byte is never a continuation byte, so a well-formed sequence that starts within the last
// three bytes before the cut and reaches past it is the only way to split a character.
size_t Utf8CutLength(const std::string& caption, size_t limit) {
    if (caption.size() <= limit) {
        return caption.size();
    }
    for (size_t back = 1; back <= 3 && back <= limit; ++back) {
        if (Utf8SequenceLength(caption, limit - back) > back) {
            return limit - back;
        }
    }
    return limit;
}

}  // namespace WindowServiceInternal
