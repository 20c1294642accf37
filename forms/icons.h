// The pictures of the two forms' icons, as XPM text images.
#pragma once

#include <vector>

#include "platform/forms_runtime/forms.h"

namespace Icons {

// The main window: two images, 32 x 32 and 16 x 16, 16 colours each.
std::vector<Forms::XpmImage> MainWindow();

// The action dialog: three 32 x 32 images, two of 16 colours and one monochrome.
std::vector<Forms::XpmImage> ActionDialog();

}  // namespace Icons
