#include "platform/rtl/scope.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message of what f raised, "" when it returned.
template <class F> std::string RaisedBy(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ScopeRestore, TheOldValueComesBackOnEveryWayOut) {
  bool flag = false;
  int depth = 3;
  {
    TRestore set(flag, true);
    TRestore kept(depth);  // the scope changes it itself
    depth = 9;
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
  EXPECT_EQ(depth, 3);

  EXPECT_EQ(RaisedBy([&] {
              TRestore outer(depth, depth + 1);
              TRestore inner(depth, depth + 1);
              EXPECT_EQ(depth, 5);
              throw Failure("work");
            }),
            "work");
  EXPECT_EQ(depth, 3);

  // A pointer set to a local and back, as a sampler drawing onto itself does.
  int a = 1, b = 2;
  const int* source = &a;
  {
    TRestore swap(source, &b);
    EXPECT_EQ(*source, 2);
  }
  EXPECT_EQ(source, &a);
}

TEST(ScopeExit, RunsOnceHoweverTheScopeEnds) {
  int runs = 0;
  { TScopeExit g([&] { ++runs; }); }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(RaisedBy([&] {
              TScopeExit g([&] { ++runs; });
              throw Failure("work");
            }),
            "work");
  EXPECT_EQ(runs, 2);
  {
    TScopeExit g([&] { ++runs; });
    g.Close();
    EXPECT_EQ(runs, 3);
    g.Close();
  }
  EXPECT_EQ(runs, 3);  // neither a second Close nor the destructor runs it again
}

// Close() is the normal way out that reports; the destructor reports nothing.
TEST(ScopeExit, AnActionThatRaises) {
  int runs = 0;
  auto raising = [&] {
    ++runs;
    throw Failure("cleanup");
  };
  EXPECT_EQ(RaisedBy([&] {
              TScopeExit g(raising);
              g.Close();
            }),
            "cleanup");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(RaisedBy([&] {
              TScopeExit g(raising);
              throw Failure("work");
            }),
            "work");  // the failure that unwinds goes on
  EXPECT_EQ(RaisedBy([&] { TScopeExit g(raising); }), "");
  EXPECT_EQ(runs, 3);
}

TEST(ScopeFailure, RunsOnlyWhenAnExceptionLeavesTheScope) {
  std::string log;
  auto leave = [&](bool fail) {
    TScopeFailure g([&] { log += "undo;"; });
    if (!fail) return;
    throw Failure("work");
  };
  leave(false);
  EXPECT_EQ(log, "");
  EXPECT_EQ(RaisedBy([&] { leave(true); }), "work");
  EXPECT_EQ(log, "undo;");

  // A failure caught inside the scope is no failure of the scope.
  log.clear();
  {
    TScopeFailure outer([&] { log += "outer;"; });
    EXPECT_EQ(RaisedBy([&] { leave(true); }), "work");
  }
  EXPECT_EQ(log, "undo;");

  // Nested: both undo, the inner first; an action that raises is swallowed.
  log.clear();
  EXPECT_EQ(RaisedBy([&] {
              TScopeFailure outer([&] { log += "outer;"; });
              TScopeFailure inner([&] {
                log += "inner;";
                throw Failure("cleanup");
              });
              throw Failure("work");
            }),
            "work");
  EXPECT_EQ(log, "inner;outer;");
}

// A scope that runs inside a destructor while another failure unwinds, and ends
// normally, has not failed.
TEST(ScopeFailure, AScopeLeftNormallyWhileAnotherFailureUnwinds) {
  std::string log;
  struct Cleanup {
    std::string& log;
    ~Cleanup() {
      TScopeFailure g([this] { log += "undo;"; });
      log += "cleanup;";
    }
  };
  EXPECT_EQ(RaisedBy([&] {
              Cleanup c{log};
              throw Failure("work");
            }),
            "work");
  EXPECT_EQ(log, "cleanup;");
}

}  // namespace
}  // namespace orv
