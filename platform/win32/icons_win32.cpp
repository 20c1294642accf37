// Reading the XPM text images (one character per pixel, "#RRGGBB" or None colours) into icons.
#include "platform/win32/icons_win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Forms::Win32Rendering {

HICON IconFromXpm(XpmImage image, int* widthOut) {
    if (image == nullptr) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int colours = 0;
    int perPixel = 0;
    if (std::sscanf(image[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
        perPixel != 1 || width <= 0 || height <= 0 || width > 256 || height > 256) {
        return nullptr;
    }
    // Colour by character: 0xAARRGGBB, 0 for transparent.
    uint32_t table[256] = {};
    for (int i = 0; i < colours; ++i) {
        const char* line = image[1 + i];
        const auto key = static_cast<unsigned char>(line[0]);
        const char* value = std::strstr(line + 1, "c ");
        if (value == nullptr) {
            return nullptr;
        }
        value += 2;
        if (value[0] == '#') {
            table[key] = 0xFF000000u | static_cast<uint32_t>(std::strtoul(value + 1, nullptr, 16));
        } else {
            table[key] = 0;  // None
        }
    }

    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = width;
    header.bV5Height = -height;  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) {
        return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(bits);
    // The AND mask: 1 where the image is transparent, rows padded to 16 bits.
    const int maskStride = ((width + 15) / 16) * 2;
    std::string mask(static_cast<size_t>(maskStride * height), '\0');
    for (int y = 0; y < height; ++y) {
        const char* row = image[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            const uint32_t value = table[static_cast<unsigned char>(row[x])];
            pixels[y * width + x] = value;
            if (value == 0) {
                char& maskByte = mask[(static_cast<size_t>(y) * static_cast<size_t>(maskStride)) +
                                      static_cast<size_t>(x / 8)];
                maskByte = static_cast<char>(maskByte | (0x80 >> (x % 8)));
            }
        }
    }
    HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, mask.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = maskBitmap;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(maskBitmap);
    if (widthOut) {
        *widthOut = width;
    }
    return icon;
}

FormIcons MakeIcons(const std::vector<XpmImage>& images) {
    FormIcons icons;
    int bigWidth = 0;
    for (XpmImage image : images) {
        int width = 0;
        HICON icon = IconFromXpm(image, &width);
        if (icon == nullptr) {
            continue;
        }
        // Only the first 16-wide icon becomes the small one; a later one competes for big. Widths
        // 16, 32, 48 leave 16 as small and 48 as big, with 32 destroyed.
        if (width == 16 && icons.small == nullptr) {
            icons.small = icon;
        } else if (width > bigWidth) {
            if (icons.big) {
                DestroyIcon(icons.big);
            }
            icons.big = icon;
            bigWidth = width;
        } else {
            DestroyIcon(icon);
        }
    }
    return icons;
}

void DestroyIcons(FormIcons& icons) {
    if (icons.big) {
        DestroyIcon(icons.big);
    }
    if (icons.small) {
        DestroyIcon(icons.small);
    }
    // Clearing the handles makes a second call harmless.
    icons = {};
}

}  // namespace Forms::Win32Rendering
