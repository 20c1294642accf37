// The forms runtime's value types and its runtime error. Toolkit-free.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Forms {

// ---- Runtime errors --------------------------------------------------------------------------

// Error numbers the runtime raises.
inline constexpr int32_t ErrOverflow = 6;
inline constexpr int32_t ErrSubscriptOutOfRange = 9;
inline constexpr int32_t ErrInvalidProcedureCall = 5;
inline constexpr int32_t ErrControlArrayElementMissing = 340;

// A runtime error. The runtime catches it at the boundary of the event being handled, reports
// it to the user in a message box and abandons the rest of that event; the program goes on.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int32_t Number() const { return number_; }
    std::string Description() const { return what(); }

  private:
    int32_t number_;
};

[[noreturn]] void RaiseError(int32_t number, const std::string& description);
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
