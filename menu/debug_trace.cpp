// The debug trace's layout: the opening lines and the one function that formats an entry's row.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "platform/debug_output.h"

namespace Menu {

namespace {

// Two blanks between columns. The caption column is wider than its heading so that the default
// captions ("Submenu_32767") and most typed ones keep the numbers in line.
constexpr std::string_view kSeparator = "  ";
constexpr int32_t kCaptionWidth = 24;
constexpr int32_t kHandleWidth = 11;   // "Menu Handle": any 32-bit signed value fits
constexpr int32_t kIdWidth = 7;        // "Menu ID"
constexpr int32_t kPositionWidth = 8;  // "Position"

// Characters on screen, not bytes: a caption's UTF-8 continuation bytes take no column.
bool TakesAColumn(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

int32_t DisplayWidth(std::string_view text) {
    int32_t width = 0;
    for (const char c : text) {
        width += TakesAColumn(c) ? 1 : 0;
    }
    return width;
}

// A caption may hold a line break (pasted into the prompt); written as it is, it would split its
// row in two. It shows as the two characters \n (\r for a carriage return).
bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// The row in one string, sized once and written in place: every row of a dump comes through
// here, so no temporary strings. The caption is left-aligned in its column, the numbers
// right-aligned in theirs; a text wider than its column pushes the rest of the row right.
std::string Row(std::string_view caption, std::string_view handle, std::string_view id,
                std::string_view position) {
    const auto blanksBefore = [](int32_t width, int32_t columnWidth) {
        return static_cast<size_t>(std::max(columnWidth - width, 0));
    };
    // Each line break is written as two characters, one more than it has.
    int32_t lineBreaks = 0;
    for (const char c : caption) {
        lineBreaks += IsLineBreak(c) ? 1 : 0;
    }
    const size_t captionBlanks = blanksBefore(DisplayWidth(caption) + lineBreaks, kCaptionWidth);
    // The other columns hold numbers or headings: ASCII, a column per byte.
    struct Column {
        std::string_view text;
        size_t blanks;
    };
    const auto makeColumn = [&](std::string_view text, int32_t columnWidth) {
        return Column{text, blanksBefore(static_cast<int32_t>(text.size()), columnWidth)};
    };
    const Column columns[] = {makeColumn(handle, kHandleWidth), makeColumn(id, kIdWidth),
                              makeColumn(position, kPositionWidth)};
    size_t length = caption.size() + static_cast<size_t>(lineBreaks) + captionBlanks;
    for (const Column& column : columns) {
        length += kSeparator.size() + column.blanks + column.text.size();
    }

    std::string row(length, ' ');
    char* out = row.data();
    if (lineBreaks == 0) {
        out = std::copy(caption.begin(), caption.end(), out);
    } else {
        for (const char c : caption) {
            if (IsLineBreak(c)) {
                *out++ = '\\';
                *out++ = c == '\n' ? 'n' : 'r';
            } else {
                *out++ = c;
            }
        }
    }
    out += captionBlanks;
    for (const Column& column : columns) {
        out += kSeparator.size() + column.blanks;
        out = std::copy(column.text.begin(), column.text.end(), out);
    }
    return row;
}

// A number's digits, without a string.
struct Digits {
    char text[11];  // "-2147483648"
    size_t length;

    explicit Digits(int32_t value)
        : length(static_cast<size_t>(std::to_chars(std::begin(text), std::end(text), value).ptr -
                                     text)) {}
    std::string_view View() const { return {text, length}; }
};

}  // namespace

void WriteTraceHeading() {
    Forms::Debug::Print("");
    Forms::Debug::Print(Row("Menu Caption", "Menu Handle", "Menu ID", "Position"));
    Forms::Debug::Print(Row("------------", "-----------", "-------", "--------"));
}

std::string FormatTraceRow(const std::string& caption, HMENU hMenu, int32_t nID,
                           int32_t nPosition) {
    const Digits handle(HandleNumber(hMenu));
    const Digits id(nID);
    const Digits position(nPosition);
    return Row(caption, handle.View(), id.View(), position.View());
}

}  // namespace Menu
