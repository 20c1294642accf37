// Measuring a form's captions in its font, for the forms runtime that fits the font to them
// (platform/forms_runtime/font_fitting.cpp), and the room a caption has (see
// runtime_internal.h).
#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cmath>

#include "platform/qt/form_view.h"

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

}  // namespace Forms::QtRendering

namespace Forms::Renderer {

// A point font shrinks by half points, a pixel font by pixels.
FontScale FormFont(FormView& view) {
    const QWidget* client = static_cast<QtRendering::FormView&>(view).client;
    const QFont font = client->font();
    if (font.pointSizeF() > 0) {
        return {font.pointSizeF(), 0.5, 1.0};
    }
    return {static_cast<double>(font.pixelSize()), 1.0, client->logicalDpiY() / 72.0};
}

void SetFormFont(FormView& view, double size) {
    QWidget* client = static_cast<QtRendering::FormView&>(view).client;
    QFont font = client->font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(size);
    } else {
        font.setPixelSize(static_cast<int>(std::lround(size)));
    }
    client->setFont(font);
}

bool CaptionFits(FormView& form, Control& control) {
    (void)form;  // the control's widget has the form's font
    QWidget* widget = QtRendering::WidgetOf(control);
    return !widget || QtRendering::CaptionFits(widget);
}

}  // namespace Forms::Renderer
