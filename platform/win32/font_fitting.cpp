// Measuring a form's captions in its font, for the forms runtime that fits the font to them
// (platform/forms_runtime/font_fitting.cpp).
#include <cstdlib>
#include <string>

#include "platform/win32/form_view.h"

namespace Forms::Renderer {

namespace {

// The screen's logical dpi across or down, which the desktop's fonts and metrics are made for.
int ScreenDpi(int axis) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, axis);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

// The desktop's message font at the form's dpi, its height in pixels, shrinking by pixels.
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
    // The desktop's font is the screen's; a form on a monitor of another dpi scales it.
    logFont.lfHeight = MulDiv(logFont.lfHeight, win32View.dpiY, ScreenDpi(LOGPIXELSY));
    logFont.lfWidth = 0;
    win32View.font = CreateFontIndirectA(&logFont);
    return {static_cast<double>(std::abs(logFont.lfHeight)), 1.0, win32View.dpiY / 72.0};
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
    const Win32Rendering::Win32FormView& formView = Win32Rendering::ViewOf(form);
    std::string caption;
    int room = formView.PixelsX(control.Place().Width);
    if (auto* button = dynamic_cast<CommandButton*>(&control)) {
        caption = button->DesignCaption();
        room -= 8;
    } else if (auto* frame = dynamic_cast<Frame*>(&control)) {
        caption = frame->DesignCaption();
        room -= 16;
    } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
        caption = option->Design().Caption;
        // A radio button's circle: the screen's metric, at the form's dpi.
        room -= MulDiv(GetSystemMetrics(SM_CXMENUCHECK), formView.dpiX, ScreenDpi(LOGPIXELSX)) + 4;
    }
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, formView.font);
    SIZE size{};
    GetTextExtentPoint32A(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size.cx <= room;
}

}  // namespace Forms::Renderer
