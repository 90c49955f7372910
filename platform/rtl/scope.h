// Scope guards: a variable given its old value back, or an action run, when a scope is
// left. A destructor never throws, so an action that raises in one is swallowed there;
// a scope whose cleanup may fail on the normal way out calls Close() and lets it raise.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace orv {

// Puts a variable's value back on every way out of the scope; the two-argument form
// sets a value for the scope first.
template <class T> class TRestore {
  static_assert(std::is_nothrow_move_assignable_v<T>, "putting the value back must not throw");

public:
  explicit TRestore(T& var) : FVar(var), FOld(var) {}
  TRestore(T& var, std::type_identity_t<T> value) : FVar(var), FOld(std::exchange(var, std::move(value))) {}
  ~TRestore() { FVar = std::move(FOld); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

private:
  T& FVar;
  T FOld;
};

// Runs an action once on the way out of the scope, however it is left. Close() runs it
// early, on the normal way out, and lets what it raises pass; the destructor runs it
// only if that has not happened, and swallows what it raises.
template <class F> class TScopeExit {
public:
  explicit TScopeExit(F action) : FAction(std::move(action)) {}
  ~TScopeExit() {
    if (!FArmed) return;
    try {
      FAction();
    } catch (...) {
    }
  }
  void Close() {
    if (std::exchange(FArmed, false)) FAction();
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F FAction;
  bool FArmed = true;
};

// Runs an action only when an exception leaves the scope; a return or the end of the
// block leaves it undone. What the action raises is swallowed: the failure that is
// unwinding goes on.
template <class F> class TScopeFailure {
public:
  explicit TScopeFailure(F action) : FAction(std::move(action)), FUncaught(std::uncaught_exceptions()) {}
  ~TScopeFailure() {
    if (std::uncaught_exceptions() <= FUncaught) return;
    try {
      FAction();
    } catch (...) {
    }
  }
  TScopeFailure(const TScopeFailure&) = delete;
  TScopeFailure& operator=(const TScopeFailure&) = delete;

private:
  F FAction;
  int FUncaught;
};

}  // namespace orv
