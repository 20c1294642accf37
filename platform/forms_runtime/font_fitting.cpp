// Fitting a form's font to its controls' captions (see forms_internal.h). The layouts are fixed
// in twips and drawn for a small 8-point font, and the desktop's font may be larger or wider. So
// a form's controls take the desktop's font at its own size when every design caption fits,
// else at the largest size, in the renderer's steps, at which they all do. The renderer
// measures (form_renderer.h).
#include "platform/forms_runtime/forms_internal.h"

namespace Forms {

namespace {

// The smallest size a form's font is made to fit its captions (8 pixels at 96 dpi); below it,
// reading suffers more than a cut-off caption does.
constexpr double kSmallestFitPoints = 6.0;

bool CaptionsFit(Form& form, Renderer::FormView& view) {
    for (Control* control : Form::Impl::Controls(form)) {
        if (Form::Impl::Of(*control) && !Renderer::CaptionFits(view, *control)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Form::Impl::FitFont(Form& form) {
    Renderer::FormView& view = *Of(form)->view;
    const Renderer::FontScale scale = Renderer::FormFont(view);
    const double smallest = kSmallestFitPoints * scale.unitsPerPoint;
    // A form that needs no smaller font keeps following the desktop's.
    double size = scale.size;
    while (!CaptionsFit(form, view)) {
        if (size - scale.step < smallest) {
            return;
        }
        size -= scale.step;
        Renderer::SetFormFont(view, size);
    }
}

}  // namespace Forms
