/*
 * Carries either a value or an error message back to the caller through the return value. A
 * function returns a plain value or fail(...), and implicit constructors turn either into a
 * Result, which the caller tests before reading. The void specialisation offers the same tests
 * with a flag in place of the variant.
 */
#pragma once
// Errors as values: every fallible operation of the platform and the shell returns a Result
// holding either its value or a plain-text error.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
  // Lets a function return a string literal as Result<std::string>, which would otherwise need two
  // user-defined conversions. Error and Result are excluded so that failures and copies reach
  // their own constructors.
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}

  bool has_value() const { return state_.index() == 0; }
  // Tests success, not the value: a Result<bool> holding false still converts to true.
  explicit operator bool() const { return has_value(); }

  // Throws std::bad_variant_access on a failed Result, as error() does on a successful one.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(state_).message; }
  Error take_error() && { return std::get<1>(std::move(state_)); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? value() : T(std::forward<U>(fallback));
  }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error.message)), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const std::string& error() const { return error_; }
  Error take_error() && { return Error{std::move(error_)}; }

 private:
  std::string error_;
  // Kept apart from the text, so a failure with an empty message still counts.
  bool failed_ = false;
};

inline Result<void> ok() { return {}; }

// Ends the process with a fixed message: for broken invariants that the Parts call fatal.
[[noreturn]] void fatal(const std::string& message);

}  // namespace platform
