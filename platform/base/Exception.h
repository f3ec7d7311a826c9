#pragma once
// The one exception hierarchy of the program. Every failure a user can read is an Exception (or a
// subclass) carrying the exact message to show; ClassName() gives the class name, which the
// last-resort start-up box displays.

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// Declares an exception class that adds nothing but its own class name.
#define TARVIS_DECLARE_EXCEPTION(Name, Base)                          \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

TARVIS_DECLARE_EXCEPTION(EListError, Exception);
TARVIS_DECLARE_EXCEPTION(EConvertError, Exception);
TARVIS_DECLARE_EXCEPTION(EInvalidCast, Exception);
TARVIS_DECLARE_EXCEPTION(EOutOfMemory, Exception);
TARVIS_DECLARE_EXCEPTION(EStreamError, Exception);
TARVIS_DECLARE_EXCEPTION(EReadError, EStreamError);
TARVIS_DECLARE_EXCEPTION(EWriteError, EStreamError);
TARVIS_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
TARVIS_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);

// Messages of these failures, as the user reads them.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SInvalidCast = "Invalid class typecast";
inline constexpr const char* SOutOfMemory = "Out of memory";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SFOpenError = "Cannot open file %s";

// Runs f and turns an allocation failure into the program's EOutOfMemory, so that callers see
// one exception hierarchy.
template <typename F>
decltype(auto) GuardMemory(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
}
