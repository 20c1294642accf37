// The debug trace's layout: the opening lines and the one function that formats an entry's row.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"

namespace Menu {

namespace {

// Two blanks between columns. The caption column is wider than its heading so that the default
// captions ("Submenu_32767") and most typed ones keep the numbers in line.
constexpr std::string_view kSeparator = "  ";
constexpr int32_t kCaptionWidth = 24;
constexpr int32_t kHandleWidth = 11;   // "Menu Handle": any 32-bit signed value fits
constexpr int32_t kIdWidth = 7;        // "Menu ID"
constexpr int32_t kPositionWidth = 8;  // "Position"

// How a caption is written in the trace. A row goes to a terminal as it is, so nothing in a
// caption may reach it as a control: a line break would split the row, an ESC sequence would
// recolour the terminal or move its cursor. Every control is written as a visible escape, and a
// backslash is doubled so that an escape and a typed backslash never read alike:
//
//   backslash            \\        (a typed "\n" shows as \\n, a real line break as \n)
//   line break, CR, TAB  \n \r \t
//   other C0, DEL        \xHH      (two upper-case hex digits: ESC is \x1B, DEL \x7F)
//   C1 (U+0080..U+009F)  \uHHHH    (the whole two-byte UTF-8 character: NEL is \u0085)
//   a byte that is not   \xHH      (always 80..FF, so never confused with a C0 control, and
//   part of valid UTF-8            never with \uHHHH)
//
// Every other character is written as it is and takes one column.
struct Piece {
    size_t bytes = 1;         // how much of the caption it stands for
    char escape[6] = {};      // the escape, if any
    size_t escapeLength = 0;  // 0: the bytes are written as they are
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void SetHexEscape(Piece& piece, char kind, uint32_t value, int digits) {
    piece.escape[0] = '\\';
    piece.escape[1] = kind;
    for (int i = 0; i < digits; ++i) {
        piece.escape[2 + i] = kHexDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
    }
    piece.escapeLength = 2 + static_cast<size_t>(digits);
}

void SetShortEscape(Piece& piece, char letter) {
    piece.escape[0] = '\\';
    piece.escape[1] = letter;
    piece.escapeLength = 2;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the start of text; 0 when the byte there does
// not start one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or
// a character cut short).
size_t Utf8Length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

// The piece of the caption that starts at its first byte.
Piece NextPiece(std::string_view text) {
    Piece piece;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead == '\\') {
        SetShortEscape(piece, '\\');
    } else if (lead == '\n') {
        SetShortEscape(piece, 'n');
    } else if (lead == '\r') {
        SetShortEscape(piece, 'r');
    } else if (lead == '\t') {
        SetShortEscape(piece, 't');
    } else if (lead < 0x20 || lead == 0x7F) {
        SetHexEscape(piece, 'x', lead, 2);
    } else if (lead >= 0x80) {
        piece.bytes = Utf8Length(text);
        if (piece.bytes == 0) {
            piece.bytes = 1;
            SetHexEscape(piece, 'x', lead, 2);
        } else if (lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            SetHexEscape(piece, 'u', static_cast<unsigned char>(text[1]), 4);
        }
    }
    return piece;
}

// The caption as the trace writes it: its length in bytes and in columns.
struct EscapedSize {
    size_t bytes = 0;
    int32_t columns = 0;
};

// Printable ASCII, written as it is: nearly every caption is all of it, so it is taken without
// looking further.
bool IsPlain(char c) {
    return c >= 0x20 && c < 0x7F && c != '\\';
}

EscapedSize MeasureEscaped(std::string_view caption) {
    EscapedSize size;
    while (!caption.empty()) {
        if (IsPlain(caption[0])) {
            ++size.bytes;
            ++size.columns;
            caption.remove_prefix(1);
            continue;
        }
        const Piece piece = NextPiece(caption);
        size.bytes += piece.escapeLength > 0 ? piece.escapeLength : piece.bytes;
        size.columns += piece.escapeLength > 0 ? static_cast<int32_t>(piece.escapeLength) : 1;
        caption.remove_prefix(piece.bytes);
    }
    return size;
}

char* WriteEscaped(std::string_view caption, char* out) {
    while (!caption.empty()) {
        if (IsPlain(caption[0])) {
            *out++ = caption[0];
            caption.remove_prefix(1);
            continue;
        }
        const Piece piece = NextPiece(caption);
        if (piece.escapeLength > 0) {
            out = std::copy(piece.escape, piece.escape + piece.escapeLength, out);
        } else {
            out = std::copy(caption.begin(), caption.begin() + static_cast<ptrdiff_t>(piece.bytes),
                            out);
        }
        caption.remove_prefix(piece.bytes);
    }
    return out;
}

// The row in one string, sized once and written in place: every row of a dump comes through
// here, so no temporary strings. The caption is left-aligned in its column, the numbers
// right-aligned in theirs; a text wider than its column pushes the rest of the row right.
std::string Row(std::string_view caption, std::string_view handle, std::string_view id,
                std::string_view position) {
    const auto blanksBefore = [](int32_t width, int32_t columnWidth) {
        return static_cast<size_t>(std::max(columnWidth - width, 0));
    };
    const EscapedSize escaped = MeasureEscaped(caption);
    const size_t captionBlanks = blanksBefore(escaped.columns, kCaptionWidth);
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
    size_t length = escaped.bytes + captionBlanks;
    for (const Column& column : columns) {
        length += kSeparator.size() + column.blanks + column.text.size();
    }

    std::string row(length, ' ');
    char* out = WriteEscaped(caption, row.data());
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
