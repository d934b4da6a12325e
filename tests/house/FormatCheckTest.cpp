#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

using Files = test::FileTree;

// Lays the files out under a tree that holds the project's .clang-format and runs the format
// check over its src/ folder. Returns the check's exit code; its output goes to *out.
int checkTree(const Files &files, QString *out)
{
    const QString root = test::scratchDir();
    // A copy or layout failure returns -1, which is neither the passing code 0 nor the failing
    // code 1, so the caller's checks fail.
    if (!QFile::copy(QStringLiteral(QM_SOURCE_DIR "/.clang-format"), root + "/.clang-format"))
        return -1;
    if (!test::putTree(root + "/src", files))
        return -1;
    return test::runTool(
        "bash", {QStringLiteral(QM_SOURCE_DIR "/scripts/check-format.sh"), root + "/src"}, out);
}

TEST(FormatCheck, NamesEveryFileThatIsNotFormattedAndPassesTheOthers)
{
    const QByteArray good = "#pragma once\n\nnamespace qm {\n\nint twice(int n);\n\n} // "
                            "namespace qm\n";
    QString out;
    const int code = checkTree({{"core/common/Good.h", good}}, &out);
    if (code == 77)
        GTEST_SKIP() << "no clang-format 14 here: " << out.toStdString();
    ASSERT_EQ(code, 0) << out.toStdString();

    // Bad.cpp and Wide.h are not formatted; notes.txt has the same odd spacing but is not C++, so
    // the count stays at 2.
    EXPECT_EQ(checkTree({{"core/common/Good.h", good},
                         {"core/common/Bad.cpp", "int twice(int n) { return n*2; }\n"},
                         {"engine/Wide.h", "#pragma once\nint   f();\n"},
                         {"notes.txt", "int   not_cpp;\n"}},
                        &out),
              1);
    EXPECT_TRUE(out.contains("not formatted: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("/src/core/common/Bad.cpp\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("/src/engine/Wide.h\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("Good.h")) << out.toStdString();
    EXPECT_FALSE(out.contains("notes.txt")) << out.toStdString();
    EXPECT_TRUE(out.contains("2 file(s) differ")) << out.toStdString();
}

} // namespace
