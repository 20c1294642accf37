// Compiled with the include path of the forms runtime's core: must not compile.
#include "platform/window_service/window_service_internal.h"
