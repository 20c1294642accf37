// Measuring a form's captions in its font, for the forms runtime that fits the font to them
// (platform/forms_runtime/font_fitting.cpp).
#include <cstdlib>
#include <string>

#include "platform/win32/form_view.h"

namespace Forms::Renderer {

// The desktop's message font, its height in pixels, shrinking by pixels.
FontScale FormFont(FormView& view) {
    Win32Rendering::Win32FormView& win32View = Win32Rendering::ViewOf(view);
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTA& logFont = win32View.logFont;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        logFont = metrics.lfMessageFont;
    } else {
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    }
    win32View.font = CreateFontIndirectA(&logFont);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return {static_cast<double>(std::abs(logFont.lfHeight)), 1.0, dpi / 72.0};
}

void SetFormFont(FormView& view, double size) {
    Win32Rendering::Win32FormView& win32View = Win32Rendering::ViewOf(view);
    LOGFONTA& logFont = win32View.logFont;
    const int height = static_cast<int>(size);
    logFont.lfHeight = logFont.lfHeight < 0 ? -height : height;
    logFont.lfWidth = 0;
    DeleteObject(win32View.font);
    win32View.font = CreateFontIndirectA(&logFont);
}

// The caption in the form's font against the control's width, less what the control draws
// beside it: a button's edges, a frame's, an option's circle.
bool CaptionFits(FormView& form, Control& control) {
    std::string caption;
    int room = Win32Rendering::TwipsToPixelsX(control.Place().Width);
    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        caption = button->DesignCaption();
        room -= 8;
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        caption = frame->DesignCaption();
        room -= 16;
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        caption = option->Design().Caption;
        room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // a radio button's circle
    }
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, Win32Rendering::ViewOf(form).font);
    SIZE size{};
    GetTextExtentPoint32A(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size.cx <= room;
}

}  // namespace Forms::Renderer
