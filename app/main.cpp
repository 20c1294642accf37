// Orvane starts the forms runtime with its startup form; there is no start-up code of its own.
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/forms.h"

int main(int argc, char** argv) {
    return Forms::Run<frmOrvane>(argc, argv);
}
