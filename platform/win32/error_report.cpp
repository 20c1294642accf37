// Reporting a runtime error to the user: a modal message box over the active form, and the same
// sentence on standard error so that a run without a screen still shows what happened.
#include <cstdio>
#include <string>

#include "platform/forms_runtime/forms.h"
#include "platform/win32/runtime_internal.h"

namespace Forms {

void ReportError(const RuntimeError& error) {
    const std::string sentence = ErrorSentence(error);
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), sentence.c_str());
    std::fflush(stderr);
    MessageBoxA(Win32Rendering::ActiveProgramWindow(), sentence.c_str(), ProgramName().c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace Forms
