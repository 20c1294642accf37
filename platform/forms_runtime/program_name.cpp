// The program's name, as the program gives it (see forms.h).
#include "platform/forms_runtime/forms.h"

namespace Forms {

namespace {

std::string& Name() {
    static auto* name = new std::string;  // never destroyed: reports may come late at exit
    return *name;
}

}  // namespace

void SetProgramName(std::string_view name) {
    Name() = name;
}

const std::string& ProgramName() {
    return Name();
}

}  // namespace Forms
