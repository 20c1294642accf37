/*
 * Reads a menu entry's caption from the window service in two calls, length first, and separately
 * strips mnemonic marks from a caption.
 */
#include "platform/qt/menu_captions.h"

#include <string>

namespace Forms::QtRendering {

QString WithoutMnemonics(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skipping the mark keeps whatever follows, so "A&&B" gives "A&B"; a '&' at the very end
        // stays.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

QString EntryCaption(HMENU hMenu, int position) {
    const auto uPosition = static_cast<UINT>(position);
    const int length = GetMenuStringA(hMenu, uPosition, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) {
        return {};
    }
    // One extra char holds the terminating NUL, which the returned length leaves out; the resize
    // below drops it.
    std::string caption(static_cast<size_t>(length) + 1, '\0');
    const int written = GetMenuStringA(hMenu, uPosition, caption.data(), length + 1, MF_BYPOSITION);
    caption.resize(static_cast<size_t>(written > 0 ? written : 0));
    return QString::fromStdString(caption);
}

}  // namespace Forms::QtRendering
