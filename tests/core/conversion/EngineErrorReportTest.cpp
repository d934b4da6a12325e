#include "core/conversion/EngineErrorReport.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Cut = EngineErrorReport::FirstLine;

struct LogCase {
    const char *message;
    Cut cut;
    const char *logged;
};

// The logged line is cut from the message as each controller has always done it: the batch
// converter keeps the CR and logs only the code for a one-line message; the tools log the
// first line without CR LF, or the whole one-line message. "Error" goes in both.
TEST(EngineErrorReport, CutsTheLoggedFirstLineAsEachRunDoes)
{
    const LogCase cases[] = {
        {"Error in encoder: refused\r\nmore detail", Cut::WithCr, " in encoder: refused\r (5)"},
        {"Error in encoder: refused\r\nmore detail", Cut::WithoutCrLf, " in encoder: refused (5)"},
        {"Encoder broke", Cut::WithCr, " (5)"},
        {"Encoder broke", Cut::WithoutCrLf, "Encoder broke (5)"},
        {"ErrorError error\r\n", Cut::WithoutCrLf, " error (5)"},
    };
    for (const LogCase &c : cases) {
        const EngineErrorReport report(5, QString::fromUtf8(c.message), c.cut);
        EXPECT_EQ(report.logText(), QString::fromUtf8(c.logged)) << c.message;
        EXPECT_EQ(report.currentText(), QString::fromUtf8(c.message) + QStringLiteral(" (5)"));
        EXPECT_TRUE(report.boxText().startsWith(QStringLiteral("Erorr:") + report.logText() +
                                                QStringLiteral("\r\n\r\nFormat is not")));
    }
}

TEST(EngineErrorReport, WarningsAndAudioEncodingFailuresAreIgnored)
{
    EXPECT_TRUE(EngineErrorReport::ignored(6, QStringLiteral("a value was adjusted")));
    EXPECT_TRUE(EngineErrorReport::ignored(5, QStringLiteral("x: Audio encoding failed\r\n")));
    EXPECT_FALSE(EngineErrorReport::ignored(5, QStringLiteral("audio encoding failed")));
    EXPECT_FALSE(EngineErrorReport::ignored(1, QStringLiteral("Error opening the source")));
}

} // namespace
} // namespace qm
