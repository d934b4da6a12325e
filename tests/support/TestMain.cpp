#include "SanitizerReports.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace qm::test {
void setUpTestEnvironment();
void tearDownTestEnvironment();
} // namespace qm::test

int main(int argc, char **argv)
{
    qm::test::setUpTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // A sanitizer report of a worker or command line this test started fails the test.
    if (qm::test::printChildSanitizerReports() > 0)
        result = 1;
    qm::test::tearDownTestEnvironment();
    return result;
}
