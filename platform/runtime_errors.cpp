// Raising the runtime's errors. They are caught at the boundary of the event being handled
// (platform/qt/event_boundary.h), never inside the program.
#include "runtime_types.h"

namespace Forms {

void RaiseError(int32_t number, const std::string& description) {
    throw RuntimeError(number, description);
}

void RaiseOverflow() {
    RaiseError(ErrOverflow, "Overflow");
}

}  // namespace Forms
