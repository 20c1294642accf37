// Compiled with the include path of the forms runtime's core: compiles.
#include "platform/window_service/window_service.h"
