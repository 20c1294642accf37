// Writes the main window's icon images as the files that desktops and installers read, scaled
// up by whole factors with every pixel copied (no smoothing):
//
//   orvane_icon_files <image index> <scale> <output.png>
//       one image as a PNG file, for the icon theme that Linux launchers read;
//   orvane_icon_files --ico <output.ico> <image index>:<scale>...
//       several images in one Windows icon file, for the program's icon resource and its
//       installer: 32-bit images with an AND mask, the 256 x 256 one as a PNG.
//
// The images are the program's own XPM pictures, so the installed icons cannot drift away
// from the window's. Only the XPM that those pictures use is read: one character per pixel,
// colours given as "c #RRGGBB" or "c None".
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/icons.h"

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> palette;
    std::vector<uint8_t> pixels;  // palette indexes, row by row
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::runtime_error(std::string("not a hex digit: ") + c);
}

Rgba ParseColour(const std::string& value) {
    if (value == "None" || value == "none")
        return Rgba{};
    if (value.size() != 7 || value[0] != '#') {
        throw std::runtime_error("unsupported XPM colour: " + value);
    }
    auto byte = [&](int at) { return uint8_t(HexDigit(value[at]) * 16 + HexDigit(value[at + 1])); };
    return Rgba{byte(1), byte(3), byte(5), 255};
}

IndexedImage ParseXpm(Forms::XpmImage xpm) {
    IndexedImage image;
    int colours = 0, charsPerPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &image.width, &image.height, &colours, &charsPerPixel) !=
            4 ||
        image.width <= 0 || image.height <= 0 || colours <= 0 || colours > 256 ||
        charsPerPixel != 1) {
        throw std::runtime_error(std::string("unsupported XPM header: ") + xpm[0]);
    }
    std::map<char, uint8_t> indexOf;
    for (int i = 0; i < colours; ++i) {
        const std::string line = xpm[1 + i];
        std::istringstream fields(line.substr(1));
        std::string key, value;
        while (fields >> key && key != "c") {
            fields >> value;  // other visuals' keys (m, g, s) are skipped
        }
        if (key != "c" || !(fields >> value)) {
            throw std::runtime_error("XPM colour without a c key: " + line);
        }
        if (!indexOf.emplace(line[0], uint8_t(i)).second) {
            throw std::runtime_error("XPM colour defined twice: " + line);
        }
        image.palette.push_back(ParseColour(value));
    }
    for (int y = 0; y < image.height; ++y) {
        const std::string row = xpm[1 + colours + y];
        if (int(row.size()) != image.width) {
            throw std::runtime_error("XPM row " + std::to_string(y) + " has the wrong length");
        }
        for (char c : row) {
            auto found = indexOf.find(c);
            if (found == indexOf.end()) {
                throw std::runtime_error(std::string("XPM pixel of no colour: ") + c);
            }
            image.pixels.push_back(found->second);
        }
    }
    return image;
}

IndexedImage ScaleUp(const IndexedImage& image, int factor) {
    IndexedImage scaled{image.width * factor, image.height * factor, image.palette, {}};
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            scaled.pixels.push_back(image.pixels[(y / factor) * image.width + x / factor]);
        }
    }
    return scaled;
}

uint32_t Crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks: the icons are small, and this needs
// no compression library.
std::string StoredZlib(const std::string& raw) {
    std::string out = {char(0x78), char(0x01)};
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(length & 0xFF));
        out.push_back(char(length >> 8));
        out.push_back(char(~length & 0xFF));
        out.push_back(char((~length >> 8) & 0xFF));
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// An 8-bit palette PNG; the transparent entries go into tRNS.
std::string EncodePng(const IndexedImage& image) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, uint32_t(image.width));
    PutBigEndian(header, uint32_t(image.height));
    header += {char(8), char(3), char(0), char(0), char(0)};
    PutChunk(png, "IHDR", header);

    std::string palette, alpha;
    size_t lastTranslucent = 0;
    for (size_t i = 0; i < image.palette.size(); ++i) {
        const Rgba& c = image.palette[i];
        palette += {char(c.r), char(c.g), char(c.b)};
        alpha.push_back(char(c.a));
        if (c.a != 255)
            lastTranslucent = i + 1;
    }
    PutChunk(png, "PLTE", palette);
    if (lastTranslucent > 0)
        PutChunk(png, "tRNS", alpha.substr(0, lastTranslucent));

    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        raw.append(reinterpret_cast<const char*>(&image.pixels[size_t(y) * image.width]),
                   size_t(image.width));
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", "");
    return png;
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// An icon image in the DIB form: a BITMAPINFOHEADER of twice the height, the colour rows
// bottom-up as BGRA, then the AND mask (1 where transparent), rows padded to 32 bits.
std::string EncodeIconDib(const IndexedImage& image) {
    std::string colours, mask;
    const int maskStride = ((image.width + 31) / 32) * 4;
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> maskRow(size_t(maskStride), 0);
        for (int x = 0; x < image.width; ++x) {
            const Rgba& c = image.palette[image.pixels[size_t(y) * image.width + x]];
            colours += {char(c.b), char(c.g), char(c.r), char(c.a)};
            if (c.a == 0)
                maskRow[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        mask.append(maskRow.begin(), maskRow.end());
    }
    std::string dib;
    PutLittleEndian(dib, 40, 4);                     // biSize
    PutLittleEndian(dib, uint32_t(image.width), 4);  // biWidth
    PutLittleEndian(dib, uint32_t(image.height * 2), 4);
    PutLittleEndian(dib, 1, 2);   // biPlanes
    PutLittleEndian(dib, 32, 2);  // biBitCount
    PutLittleEndian(dib, 0, 4);   // biCompression: BI_RGB
    PutLittleEndian(dib, uint32_t(colours.size() + mask.size()), 4);
    PutLittleEndian(dib, 0, 16);  // resolution, colours used and important
    return dib + colours + mask;
}

// A Windows icon file: the directory, then each image; 256 x 256 images are stored as PNG
// (what Windows reads at that size), smaller ones as DIBs.
std::string EncodeIco(const std::vector<IndexedImage>& images) {
    std::vector<std::string> data;
    for (const IndexedImage& image : images) {
        if (image.width > 256 || image.height > 256)
            throw std::runtime_error("icon images are 256 x 256 at most");
        data.push_back(image.width == 256 ? EncodePng(image) : EncodeIconDib(image));
    }
    std::string ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // type: icon
    PutLittleEndian(ico, uint32_t(images.size()), 2);
    auto offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        PutLittleEndian(ico, uint32_t(images[i].width % 256), 1);  // 0 stands for 256
        PutLittleEndian(ico, uint32_t(images[i].height % 256), 1);
        PutLittleEndian(ico, 0, 2);   // no palette, reserved
        PutLittleEndian(ico, 1, 2);   // planes
        PutLittleEndian(ico, 32, 2);  // bits per pixel
        PutLittleEndian(ico, uint32_t(data[i].size()), 4);
        PutLittleEndian(ico, offset, 4);
        offset += uint32_t(data[i].size());
    }
    for (const std::string& d : data)
        ico += d;
    return ico;
}

// The main window's image of that index, scaled up by the factor.
IndexedImage MainWindowImage(const std::string& index, const std::string& scale) {
    const std::vector<Forms::XpmImage> images = Icons::MainWindow();
    const int i = std::stoi(index);
    const int factor = std::stoi(scale);
    if (i < 0 || i >= int(images.size()) || factor < 1 || factor > 64) {
        throw std::runtime_error("image index or scale out of range");
    }
    return ScaleUp(ParseXpm(images[size_t(i)]), factor);
}

void WriteFile(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    const bool ico = argc >= 4 && std::string(argv[1]) == "--ico";
    if (!ico && argc != 4) {
        std::cerr << "usage: " << argv[0] << " <image index> <scale> <output.png>\n"
                  << "       " << argv[0] << " --ico <output.ico> <image index>:<scale>...\n";
        return 2;
    }
    try {
        if (ico) {
            std::vector<IndexedImage> images;
            for (int i = 3; i < argc; ++i) {
                const std::string image = argv[i];
                const size_t colon = image.find(':');
                if (colon == std::string::npos)
                    throw std::runtime_error("not <image index>:<scale>: " + image);
                images.push_back(MainWindowImage(image.substr(0, colon), image.substr(colon + 1)));
            }
            WriteFile(argv[2], EncodeIco(images));
        } else {
            WriteFile(argv[3], EncodePng(MainWindowImage(argv[1], argv[2])));
        }
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
