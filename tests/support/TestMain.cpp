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
    qm::test::tearDownTestEnvironment();
    return result;
}
