#pragma once

#include <QString>

namespace qm::test {

// In a sanitizer build the programs a test starts (the worker, the command line, the fake
// worker) carry the same checks as the test. A report of theirs would go to a standard error
// that the test reads or drops, so they write it to files in a folder of the test's own instead,
// and the test main fails the test that started them. GCC 12's UndefinedBehaviorSanitizer
// writes to standard error whatever the options say; its halt_on_error=1 ends the child, and the
// test fails on the child's failure.

// Points the sanitizer options of every program started from now on at a folder below the
// test's temporary root (created).
void routeChildSanitizerReports();

// Prints each report the started programs left to standard error and returns how many there
// were.
int printChildSanitizerReports();

} // namespace qm::test
