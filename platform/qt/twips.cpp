// Twips to pixels at the screen's logical dpi (see runtime_internal.h).
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

// Scales twips, 1440 to the inch, by the primary screen's dpi for the axis, read afresh on each
// call.
int TwipsToPixels(int32_t twips, qreal dpi) {
    // Rounds to nearest rather than truncating: at 96 dpi, 100 twips come to 6.67 and give 7
    // pixels.
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

int TwipsToPixelsX(int32_t twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsToPixels(twips, screen ? screen->logicalDotsPerInchX() : 96.0);
}

int TwipsToPixelsY(int32_t twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsToPixels(twips, screen ? screen->logicalDotsPerInchY() : 96.0);
}

}  // namespace Forms::QtRendering
