// Compiled with the include path of the menu engine: compiles.
#include "platform/forms_runtime/forms.h"
