// Fitting a form's font to its controls' captions (see runtime_internal.h).
#include <cstdlib>
#include <string>

#include "platform/win32/form_view.h"

namespace Forms::Win32Rendering {

HFONT FittedFont(Form& form) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTA logFont{};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        logFont = metrics.lfMessageFont;
    } else {
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    }
    const int boxWidth = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // a radio button's circle
    const HDC screen = GetDC(nullptr);
    const auto fits = [&](HFONT font) {
        const HGDIOBJ previous = SelectObject(screen, font);
        bool all = true;
        for (Control* control : Form::Impl::Controls(form)) {
            std::string caption;
            int room = TwipsToPixelsX(control->Place().Width);
            if (auto* button = dynamic_cast<CommandButton*>(control)) {
                caption = button->DesignCaption();
                room -= 8;
            } else if (auto* frame = dynamic_cast<Frame*>(control)) {
                caption = frame->DesignCaption();
                room -= 16;
            } else if (auto* option = dynamic_cast<OptionButton*>(control)) {
                caption = option->Design().Caption;
                room -= boxWidth;
            }
            SIZE size{};
            GetTextExtentPoint32A(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
            all = all && size.cx <= room;
        }
        SelectObject(screen, previous);
        return all;
    };
    const int step = logFont.lfHeight < 0 ? -1 : 1;
    HFONT font = CreateFontIndirectA(&logFont);
    while (!fits(font) && std::abs(logFont.lfHeight) > 8) {
        DeleteObject(font);
        logFont.lfHeight -= step;
        logFont.lfWidth = 0;
        font = CreateFontIndirectA(&logFont);
    }
    ReleaseDC(nullptr, screen);
    return font;
}

}  // namespace Forms::Win32Rendering
