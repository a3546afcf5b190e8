#pragma once

#include <functional>
#include <string>

namespace korvex::test_util {

// Runs the current test again in a child process: this test binary, started
// afresh (so the child holds none of the parent's threads or state) and
// filtered to this one test. prepare, when given, runs in the forked child
// before it starts the binary: for limits (setrlimit) and signal dispositions
// that the test needs and that must not touch the test process itself.
// Returns true in the parent, once it has checked that the child's test
// passed (the child's output shows above); returns false in the child,
// where the test body then runs.
//
//   TEST(Suite, Name) {
//     if (test_util::rerunInChild([] { limitFileSize(4096); })) return;
//     ... the test, in the child ...
//   }
bool rerunInChild(const std::function<void()>& prepare = {});

// For tests of permissions (a file that cannot be read, a folder that cannot
// be written): run as root, where permission bits do not hold, the test runs
// again in a child process as the unprivileged user "nobody" (the privileges
// are dropped before the test's fixture is made, in a scratch folder of that
// user's, with a copy of the korvex program it can start: korvexProgram()).
// Not run as root, it returns false at once and the test runs in place.
// prepare as for rerunInChild.
bool rerunUnprivileged(const std::function<void()>& prepare = {});

// The korvex program for the tests to start: the build's own, or in an
// unprivileged child a copy that its user can reach.
std::string korvexProgram();

}  // namespace korvex::test_util
