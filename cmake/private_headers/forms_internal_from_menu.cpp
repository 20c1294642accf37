// Compiled with the include path of the menu engine: must not compile.
#include "platform/forms_runtime/forms_internal.h"
