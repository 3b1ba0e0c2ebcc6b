/*
 * Keeps a value or an error in one variant, so callers test ok() first: value() or error() throws
 * std::bad_variant_access when the other alternative is held.
 */
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace varkoon {

// A value or a readable description of why there is none.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  static Result failure(std::string description) { return Result(Error{std::move(description)}); }

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& error() const { return std::get<Error>(state_).description; }

 private:
  struct Error {
    std::string description;
  };
  // Private like Error itself, so outside code builds a failed result through failure().
  explicit Result(Error error) : state_(std::move(error)) {}
  std::variant<T, Error> state_;
};

}  // namespace varkoon
