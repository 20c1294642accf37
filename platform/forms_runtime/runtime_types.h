// The forms runtime's value types and its runtime error. Toolkit-free.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Forms {

// ---- Runtime errors --------------------------------------------------------------------------

// Every error number the runtime and the program raise, in one table: the number and the
// error's name, which ErrorName returns and a report shows beside the number.
enum ErrorNumber : int32_t {
    ErrInvalidProcedureCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscriptOutOfRange = 9,
    ErrInternal = 51,
    ErrControlArrayElementMissing = 340,
    ErrObjectUnloaded = 364,
    ErrFormAlreadyDisplayed = 400,
};

// The name of an error number of the table above ("Overflow" for ErrOverflow); the empty text
// for any other number.
std::string ErrorName(int32_t number);

// A runtime error. The runtime catches it at the boundary of the event being handled, reports
// it to the user in a message box and abandons the rest of that event; the program goes on.
// The description is either a short text (the error's name, or what went wrong) or, ending with
// a full stop, a sentence of the raiser's own that tells the user what happened.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int32_t Number() const { return number_; }
    std::string Description() const { return what(); }

  private:
    int32_t number_;
};

// The sentence that reports the error to the user. A description that is a sentence of its own
// (it ends with a full stop) leads, followed by the error's number and name; any other follows
// a general sentence with the number: "... (Error 9: Subscript out of range)".
std::string ErrorSentence(const RuntimeError& error);

// Throws RuntimeError(number, description).
[[noreturn]] void RaiseError(int32_t number, const std::string& description);
// Throws the error with its name from the table as the description.
[[noreturn]] void RaiseError(int32_t number);
[[noreturn]] void RaiseOverflow();

// ---- Boolean ---------------------------------------------------------------------------------

// The runtime's Boolean: 16 bits, true is -1 (all bits set), false is 0. Unscoped so that it
// tests as a condition directly.
enum Boolean : int16_t { False = 0, True = -1 };

constexpr Boolean ToBoolean(bool b) {
    return b ? True : False;
}

// ---- Integer ---------------------------------------------------------------------------------

// The runtime's 16-bit signed integer. Arithmetic that leaves -32768..32767 raises the overflow
// error and leaves the operands as they were. It widens to 32 bits with its sign through
// Widen(); there is no implicit conversion, so mixed arithmetic cannot slip past the check.
class Integer {
  public:
    static constexpr int32_t Min = -32768;
    static constexpr int32_t Max = 32767;

    constexpr Integer() = default;
    // Raises the overflow error for a value outside the range.
    constexpr Integer(int32_t v) : value_(Checked(v)) {}  // NOLINT: implicit by design

    constexpr int32_t Widen() const { return value_; }

    friend constexpr Integer operator+(Integer a, Integer b) {
        return Integer(a.value_ + b.value_);
    }
    friend constexpr Integer operator-(Integer a, Integer b) {
        return Integer(a.value_ - b.value_);
    }
    friend constexpr Integer operator*(Integer a, Integer b) {
        return Integer(a.value_ * b.value_);
    }
    constexpr Integer& operator+=(Integer b) { return *this = *this + b; }
    constexpr Integer& operator-=(Integer b) { return *this = *this - b; }

    friend constexpr bool operator==(Integer a, Integer b) = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads a defaulted <=>
    friend constexpr auto operator<=>(Integer a, Integer b) = default;

  private:
    static constexpr int16_t Checked(int32_t v) {
        if (v < Min || v > Max) {
            RaiseOverflow();
        }
        return static_cast<int16_t>(v);
    }
    int16_t value_ = 0;
};

}  // namespace Forms
