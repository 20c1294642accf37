// The forms' XPM icons as Win32 icons.
#pragma once

#include <vector>

#include "platform/forms_runtime/forms.h"

namespace Forms::Win32Rendering {

struct FormIcons {
    HICON big = nullptr;    // the largest image: title bar of Alt+Tab, taskbar
    HICON small = nullptr;  // a 16 x 16 image, if the form has one
};

// Icons from the form's images; images that cannot be read are left out.
FormIcons MakeIcons(const std::vector<XpmImage>& images);
void DestroyIcons(FormIcons& icons);

// One XPM text image as an icon: its colours, None as transparent. nullptr if it cannot be read.
HICON IconFromXpm(XpmImage image, int* width = nullptr);

}  // namespace Forms::Win32Rendering
