#pragma once
// What every test folder uses: expected failures checked in one line,
//
//   EXPECT_EQ(Thrown<EListError>([&] { list.GetItem(1); })->Message(), "List index out of bounds (1)");

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

// What a call threw: the exception object itself, so that ClassName() still tells a subclass
// from its base. Empty when the call threw nothing; reaching into an empty one stops the test with
// a failure that names the place of the call, as FAIL() would there.
template <typename E>
class TThrown {
 public:
  TThrown(std::exception_ptr kept, const E* caught, std::source_location where)
      : kept_(std::move(kept)), caught_(caught), where_(where) {}

  explicit operator bool() const noexcept { return caught_ != nullptr; }
  const E& operator*() const { return Get(); }
  const E* operator->() const { return &Get(); }

 private:
  const E& Get() const {
    if (caught_ == nullptr) {
      throw std::logic_error(std::string(where_.file_name()) + ":" + std::to_string(where_.line()) +
                             ": the call threw nothing");
    }
    return *caught_;
  }

  std::exception_ptr kept_;  // keeps the thrown object alive
  const E* caught_;
  std::source_location where_;
};

// Runs f, which is to throw E (or a subclass); anything else it throws goes on to the test.
template <typename E, typename F>
TThrown<E> Thrown(F&& f, std::source_location where = std::source_location::current()) {
  try {
    f();
  } catch (const E& e) {
    // The exception_ptr refers to the object being handled (not a copy, with the compilers this
    // builds with), so e stays valid for as long as it is kept.
    return TThrown<E>(std::current_exception(), &e, where);
  }
  return TThrown<E>(nullptr, nullptr, where);
}
