// The runtime's errors: their names, the sentence that reports one, and raising them (see
// runtime_types.h). The renderer catches them at the boundary of the event being handled.
#include "platform/forms_runtime/runtime_types.h"

namespace Forms {

// The names carry no full stop, which is how ErrorSentence tells a bare name from a raiser's own
// sentence.
std::string ErrorName(int32_t number) {
    switch (number) {
        case ErrInvalidProcedureCall:
            return "Invalid procedure call or argument";
        case ErrOverflow:
            return "Overflow";
        case ErrOutOfMemory:
            return "Out of memory";
        case ErrSubscriptOutOfRange:
            return "Subscript out of range";
        case ErrInternal:
            return "Internal error";
        case ErrControlArrayElementMissing:
            return "Control array element doesn't exist";
        case ErrObjectUnloaded:
            return "Object was unloaded";
        case ErrFormAlreadyDisplayed:
            return "Form already displayed; can't show modally";
        default:
            return {};
    }
}

std::string ErrorSentence(const RuntimeError& error) {
    const std::string description = error.Description();
    const std::string number = std::to_string(error.Number());
    // The empty test comes first because back() on an empty string is undefined.
    if (!description.empty() && description.back() == '.') {
        // The name is looked up from the number here: error 9 with "No such row." gives "No such
        // row. (Error 9: Subscript out of range)".
        return description + " (Error " + number + ": " + ErrorName(error.Number()) + ")";
    }
    // Here the description itself stands after the number, so RaiseOverflow ends as "(Error 6:
    // Overflow)".
    return "The action was stopped by an error and not carried out to its end. (Error " + number +
           ": " + description + ")";
}

void RaiseError(int32_t number, const std::string& description) {
    throw RuntimeError(number, description);
}

void RaiseError(int32_t number) {
    // A number outside the table gets an empty description, which ErrorSentence reports through
    // its general sentence.
    RaiseError(number, ErrorName(number));
}

void RaiseOverflow() {
    RaiseError(ErrOverflow);
}

}  // namespace Forms
