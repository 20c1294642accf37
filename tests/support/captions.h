// Reads menu captions through the window and menu service, whole, however long they are.
#pragma once

#include <string>
#include <vector>

#include "platform/window_system.h"

namespace TestSupport {

// The caption of the entry at the position; "" where there is none.
inline std::string CaptionAt(HMENU hMenu, int position) {
    const auto uPosition = static_cast<UINT>(position);
    const int length = GetMenuStringA(hMenu, uPosition, nullptr, 0, MF_BYPOSITION);
    std::string caption(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int written = GetMenuStringA(hMenu, uPosition, caption.data(),
                                       static_cast<int>(caption.size()), MF_BYPOSITION);
    caption.resize(static_cast<size_t>(written > 0 ? written : 0));
    return caption;
}

// The captions of the menu's entries in order; none for an invalid handle.
inline std::vector<std::string> Captions(HMENU hMenu) {
    std::vector<std::string> captions;
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        captions.push_back(CaptionAt(hMenu, position));
    }
    return captions;
}

}  // namespace TestSupport
