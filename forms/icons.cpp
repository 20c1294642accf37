// The forms' icons, drawn as XPM text images. The colour images use the classic 16-colour
// palette (15 colours and transparency), the monochrome one black and white; each character of
// a row is one pixel.
#include "forms/icons.h"

#include <span>
#include <string>

namespace {

// clang-format off

// The classic 16-colour palette, transparency first.
constexpr const char* kPalette16[] = {
    "  c None",
    ". c #000000",
    "m c #800000",
    "g c #008000",
    "o c #808000",
    "n c #000080",
    "p c #800080",
    "t c #008080",
    "+ c #C0C0C0",
    "# c #808080",
    "r c #FF0000",
    "l c #00FF00",
    "y c #FFFF00",
    "b c #0000FF",
    "a c #00FFFF",
    "@ c #FFFFFF",
};

constexpr const char* kPaletteMono[] = {
    ". c #000000",
    "@ c #FFFFFF",
};

// The main window with its menu bar and an open popup, the pointer on the chosen item.
constexpr const char* kMainWindow32Rows[] = {
    "                                ",
    " .............................. ",
    " .nnnnnnnnnnnnnnnnnnnnnnnnnnnn. ",
    " .nnaaaaaaannnnnnnnnnnnnn@+++n. ",
    " .nnaaaaaaannnnnnnnnnnnnn+++#n. ",
    " .nnnnnnnnnnnnnnnnnnnnnnnnnnnn. ",
    " .++++++++nnnnnnnn++++++++++++. ",
    " .++.....+n@@@@@@n+......+++++. ",
    " .++.....+n@@@@@@n+......+++++. ",
    " .++++++++nnnnnnnn++++++++++++. ",
    " .########.............#######. ",
    " .tttttttt.@@@@@@@@@@@.#tttttt. ",
    " .tttttttt.@@@@@@@@@@@.#tttttt. ",
    " .tttttttt.@......@@@@.#tttttt. ",
    " .tttttttt.@@@@@@@@@@@.#tttttt. ",
    " .tttttttt.@@@@@@@@.@@.#tttttt. ",
    " .tttttttt.@.....@@..@.#tttttt. ",
    " .tttttttt.@@@@@@@@.@@.#tttttt. ",
    " .tttttttt.nnnnnnnnnnn.#tttttt. ",
    " .tttttttt.n@@@@@.@nnn.#tttttt. ",
    " .tttttttt.nnnnnn..nnn.#tttttt. ",
    " .tttttttt.@@@@@@.@.@@.#tttttt. ",
    " .tttttttt.@....@.@@.@.#tttttt. ",
    " .tttttttt.@@@@@@.@@@..#tttttt. ",
    " .tttttttt.@@@@@@.@@@@.#tttttt. ",
    " .tttttttt........@@@@@.tttttt. ",
    " .ttttttttt######.@@@@@@.ttttt. ",
    " .................@@@@......... ",
    "                 .@@.@.         ",
    "                 .@. .@.        ",
    "                 ..  .@.        ",
    "                      ..        ",
};

// The same picture, drawn again for 16 x 16.
constexpr const char* kMainWindow16Rows[] = {
    "............... ",
    ".naaaannnnnn+n. ",
    ".nnnnnnnnnnnnn. ",
    ".++++nnnnn++++. ",
    ".+..+n@@@n+..+. ",
    ".###.......###. ",
    ".ttt.@...@.#tt. ",
    ".ttt.@@@@@.#tt. ",
    ".ttt.nnnnn.#tt. ",
    ".ttt.n@@@..#tt. ",
    ".ttt.nnnn..#tt. ",
    ".ttt.@..@.@.tt. ",
    ".ttt......@@.t. ",
    "..........@@@.. ",
    "         .@..   ",
    "                ",
};

// The action dialog: a window with a group of option buttons, the pointer on the chosen one.
constexpr const char* kActionDialog32Rows[] = {
    "                                ",
    " .............................. ",
    " .nnnnnnnnnnnnnnnnnnnnnnnnnnnn. ",
    " .nnaaaaaaaaannnnnnnnnnnn@+++n. ",
    " .nnaaaaaaaaannnnnnnnnnnn+++#n. ",
    " .nnnnnnnnnnnnnnnnnnnnnnnnnnnn. ",
    " .++++++++++++++++++++++++++++. ",
    " .++++++++++++++++++++++++++++. ",
    " .++###+........+##########+++. ",
    " .++#@@++++++++++@@@@@@@@@@@++. ",
    " .++#@++...+++++++++++++++#@++. ",
    " .++#@+.@@@.++++++++++++++#@++. ",
    " .++#@+.@@@.++.........+++#@++. ",
    " .++#@+.@@@.++++++++++++++#@++. ",
    " .++#@++...+++++++++++++++#@++. ",
    " .++#@++++++++++++++++++++#@++. ",
    " .++#@++...++.+.+.+.+.+.+.#@++. ",
    " .++#@+.@@@.++++++++++++++#@++. ",
    " .++#@+.@.@.+.............#@++. ",
    " .++#@+.@@@.++++++++..++++#@++. ",
    " .++#@++...++.+.+.+..@..+.#@++. ",
    " .++#@++++++++++++++.@@.++#@++. ",
    " .++#@++...+++++++++.@@@.+#@++. ",
    " .++#@+.@@@.++++++++.@@@@.#@++. ",
    " .++#@+.@@@.++.......@@@@@.@++. ",
    " .++#@+.@@@.++++++++.@@@@@@.++. ",
    " .++#@++...+++++++++.@@@@....+. ",
    " .++#@##############.@@.@.#@++. ",
    " .+++@@@@@@@@@@@@@@@.@.@.@.@++. ",
    " ........................@..... ",
    "                         ..     ",
    "                                ",
};

// The same picture on an opaque background, for places that draw icons without their mask.
constexpr const char* kActionDialog32OpaqueRows[] = {
    "tttttttttttttttttttttttttttttttt",
    "t..............................t",
    "t.nnnnnnnnnnnnnnnnnnnnnnnnnnnn.t",
    "t.nnaaaaaaaaannnnnnnnnnnn@+++n.t",
    "t.nnaaaaaaaaannnnnnnnnnnn+++#n.t",
    "t.nnnnnnnnnnnnnnnnnnnnnnnnnnnn.t",
    "t.++++++++++++++++++++++++++++.t",
    "t.++++++++++++++++++++++++++++.t",
    "t.++###+........+##########+++.t",
    "t.++#@@++++++++++@@@@@@@@@@@++.t",
    "t.++#@++...+++++++++++++++#@++.t",
    "t.++#@+.@@@.++++++++++++++#@++.t",
    "t.++#@+.@@@.++.........+++#@++.t",
    "t.++#@+.@@@.++++++++++++++#@++.t",
    "t.++#@++...+++++++++++++++#@++.t",
    "t.++#@++++++++++++++++++++#@++.t",
    "t.++#@++...++.+.+.+.+.+.+.#@++.t",
    "t.++#@+.@@@.++++++++++++++#@++.t",
    "t.++#@+.@.@.+.............#@++.t",
    "t.++#@+.@@@.++++++++..++++#@++.t",
    "t.++#@++...++.+.+.+..@..+.#@++.t",
    "t.++#@++++++++++++++.@@.++#@++.t",
    "t.++#@++...+++++++++.@@@.+#@++.t",
    "t.++#@+.@@@.++++++++.@@@@.#@++.t",
    "t.++#@+.@@@.++.......@@@@@.@++.t",
    "t.++#@+.@@@.++++++++.@@@@@@.++.t",
    "t.++#@++...+++++++++.@@@@....+.t",
    "t.++#@##############.@@.@.#@++.t",
    "t.+++@@@@@@@@@@@@@@@.@.@.@.@++.t",
    "t........................@.....t",
    "ttttttttttttttttttttttttt..ttttt",
    "tttttttttttttttttttttttttttttttt",
};

// The same picture in black and white.
constexpr const char* kActionDialog32MonoRows[] = {
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@",
    "@..............................@",
    "@..............................@",
    "@...@@@@@@@@@............@@@@..@",
    "@...@@@@@@@@@............@@@...@",
    "@..............................@",
    "@.@@@@@@@@@@@@@@@@@@@@@@@@@@@@.@",
    "@.@@@@@@@@@@@@@@@@@@@@@@@@@@@@.@",
    "@.@@...@........@..........@@@.@",
    "@.@@.@@@@@@@@@@@@@@@@@@@@@@@@@.@",
    "@.@@.@@@...@@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@.@@@.@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@.@@@.@@.........@@@.@@@.@",
    "@.@@.@@.@@@.@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@@...@@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@@@@@@@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@@...@@.@.@.@.@.@.@..@@@.@",
    "@.@@.@@.@@@.@@@@@@@@@@@@@@.@@@.@",
    "@.@@.@@.@.@.@..............@@@.@",
    "@.@@.@@.@@@.@@@@@@@@..@@@@.@@@.@",
    "@.@@.@@@...@@.@.@.@..@..@..@@@.@",
    "@.@@.@@@@@@@@@@@@@@@.@@.@@.@@@.@",
    "@.@@.@@@...@@@@@@@@@.@@@.@.@@@.@",
    "@.@@.@@.@@@.@@@@@@@@.@@@@..@@@.@",
    "@.@@.@@.@@@.@@.......@@@@@.@@@.@",
    "@.@@.@@.@@@.@@@@@@@@.@@@@@@.@@.@",
    "@.@@.@@@...@@@@@@@@@.@@@@....@.@",
    "@.@@.@...............@@.@..@@@.@",
    "@.@@@@@@@@@@@@@@@@@@.@.@.@.@@@.@",
    "@........................@.....@",
    "@@@@@@@@@@@@@@@@@@@@@@@@@..@@@@@",
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@",
};

// clang-format on

// An XPM image made of its palette and its rows: the header line (width, height, number of
// colours, one character per pixel) worked out from them. Made once and kept, since a form may
// read its icon at any time.
class XpmText {
  public:
    XpmText(std::span<const char* const> palette, std::span<const char* const> rows)
        : header_(std::to_string(std::char_traits<char>::length(rows[0])) + " " +
                  std::to_string(rows.size()) + " " + std::to_string(palette.size()) + " 1") {
        lines_.push_back(header_.c_str());
        lines_.insert(lines_.end(), palette.begin(), palette.end());
        lines_.insert(lines_.end(), rows.begin(), rows.end());
    }
    Forms::XpmImage Image() const { return lines_.data(); }

  private:
    std::string header_;
    std::vector<const char*> lines_;
};

}  // namespace

namespace Icons {

std::vector<Forms::XpmImage> MainWindow() {
    static const XpmText large(kPalette16, kMainWindow32Rows);
    static const XpmText small(kPalette16, kMainWindow16Rows);
    return {large.Image(), small.Image()};
}

std::vector<Forms::XpmImage> ActionDialog() {
    static const XpmText colour(kPalette16, kActionDialog32Rows);
    static const XpmText opaque(kPalette16, kActionDialog32OpaqueRows);
    static const XpmText mono(kPaletteMono, kActionDialog32MonoRows);
    return {colour.Image(), opaque.Image(), mono.Image()};
}

}  // namespace Icons
