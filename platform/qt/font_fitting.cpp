// Fitting a form's font to its controls' captions, and the room a caption has (see
// runtime_internal.h).
#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "platform/qt/runtime_internal.h"

namespace Forms::QtRendering {

QRect CaptionRect(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        return button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option,
            button);
    }
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                            box);
    }
    return {};
}

namespace {

// The smallest size a form's font is made to fit its captions; below it, reading suffers more
// than a cut-off caption does.
constexpr qreal SmallestFitPointSize = 6.0;

// Whether the control's caption, as drawn in its font ('&' marks a mnemonic and takes no room),
// fits in the room its style leaves for it.
bool CaptionFits(QWidget* widget) {
    const QRect room = CaptionRect(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QSize size = widget->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return size.width() <= room.width() && size.height() <= room.height();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return room.right() < box->width() &&
               widget->fontMetrics().size(Qt::TextShowMnemonic, box->title()).width() <=
                   room.width();
    }
    return true;
}

}  // namespace

void FitFontToCaptions(QWidget* client, const std::vector<QWidget*>& controls) {
    QFont font = client->font();
    const bool inPoints = font.pointSizeF() > 0;
    // A form that needs no smaller font keeps following the desktop's.
    while (!std::all_of(controls.begin(), controls.end(), CaptionFits)) {
        if (inPoints) {
            if (font.pointSizeF() - 0.5 < SmallestFitPointSize) {
                return;
            }
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            if (font.pixelSize() <= 8) {
                return;
            }
            font.setPixelSize(font.pixelSize() - 1);
        }
        client->setFont(font);
    }
}

}  // namespace Forms::QtRendering
