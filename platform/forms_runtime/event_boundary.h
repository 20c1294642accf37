// The one place where a runtime error stops: the boundary of the event being handled.
#pragma once

#include <exception>
#include <new>

#include "platform/forms_runtime/forms.h"

namespace Forms {

// Runs one event's handling. A RuntimeError raised inside is reported to the user and the
// rest of the event is abandoned; no C++ exception ever reaches the toolkit's event loop.
template <class Handler>
void RunEvent(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const RuntimeError& error) {
        ReportError(error);
    } catch (const std::bad_alloc&) {
        ReportError(RuntimeError(ErrOutOfMemory, ErrorName(ErrOutOfMemory)));
    } catch (const std::exception& error) {
        ReportError(RuntimeError(ErrInternal, ErrorName(ErrInternal) + ": " + error.what()));
    }
}

}  // namespace Forms
