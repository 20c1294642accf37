// The debug trace's layout: the opening lines and the one function that formats an entry's row.
#include <cstdint>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "platform/debug_output.h"
#include "platform/text.h"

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
int32_t DisplayWidth(std::string_view text) {
    int32_t width = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++width;
        }
    }
    return width;
}

std::string PadRight(std::string_view text, int32_t width) {
    return std::string(text) + Forms::Space(width - DisplayWidth(text));
}

std::string PadLeft(std::string_view text, int32_t width) {
    return Forms::Space(width - DisplayWidth(text)) + std::string(text);
}

std::string Row(std::string_view caption, std::string_view handle, std::string_view id,
                std::string_view position) {
    std::string row = PadRight(caption, kCaptionWidth);
    row += kSeparator;
    row += PadLeft(handle, kHandleWidth);
    row += kSeparator;
    row += PadLeft(id, kIdWidth);
    row += kSeparator;
    row += PadLeft(position, kPositionWidth);
    return row;
}

// A caption may hold a line break (pasted into the prompt); written as it is, it would split its
// row in two. It shows as the two characters \n (\r for a carriage return).
std::string OneLine(std::string_view caption) {
    std::string line;
    for (const char c : caption) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

void WriteTraceHeading() {
    Forms::Debug::Print("");
    Forms::Debug::Print(Row("Menu Caption", "Menu Handle", "Menu ID", "Position"));
    Forms::Debug::Print(Row("------------", "-----------", "-------", "--------"));
}

std::string FormatTraceRow(const std::string& caption, HMENU hMenu, int32_t nID,
                           int32_t nPosition) {
    return Row(OneLine(caption), std::to_string(static_cast<int32_t>(hMenu.value)),
               std::to_string(nID), std::to_string(nPosition));
}

}  // namespace Menu
