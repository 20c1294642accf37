// The runtime's text helpers and number formatting, on UTF-8 strings counted in bytes.
#include "platform/forms_runtime/text.h"

#include <algorithm>
#include <limits>

namespace Forms {

std::string Space(int32_t n) {
    return n < 1 ? std::string() : std::string(n, ' ');
}

std::string Left(std::string_view text, int32_t n) {
    if (n < 1) {
        return {};
    }
    return std::string(text.substr(0, static_cast<size_t>(n)));
}

int32_t Len(std::string_view text) {
    constexpr auto max = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::min(text.size(), max));
}

// The digits fill the pattern's '0's from the right; a number with more digits than the
// pattern has '0's writes the extra ones in front of the first '0' (at the start when there is
// none), so no digit is ever dropped. The sign goes in front of everything.
std::string Format(int32_t number, std::string_view pattern) {
    // The magnitude in 64 bits: -INT32_MIN does not fit in 32.
    int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
    std::string digits = std::to_string(magnitude);

    const auto placeholders = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '0'));
    if (digits.size() < placeholders) {
        digits.insert(0, placeholders - digits.size(), '0');
    }
    const size_t extra = digits.size() - placeholders;

    std::string out;
    out.reserve(pattern.size() + digits.size() + 1);
    if (number < 0) {
        out += '-';
    }
    size_t next = 0;  // next digit to write
    if (placeholders == 0) {
        out += digits;
        next = digits.size();
    }
    for (char c : pattern) {
        if (c != '0') {
            out += c;
            continue;
        }
        if (next == 0) {
            out.append(digits, 0, extra);
            next = extra;
        }
        out += digits[next++];
    }
    return out;
}

}  // namespace Forms
