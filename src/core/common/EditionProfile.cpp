#include "core/common/EditionProfile.h"

namespace qm {

namespace {
EditionProfile makeProfile()
{
    EditionProfile p;
    p.g_sAppCompany = QStringLiteral("Brenwick");
    p.g_sAppName = QStringLiteral("Quillmoor");
    p.g_sAppVersion = QStringLiteral("1.0");
    p.g_sAppInsideVersion = QStringLiteral("1.0.4");
    p.g_sBackColor = QStringLiteral("-2147483633");
    p.g_lFeatureConverter = 1;
    p.g_lFeatureJoiner = 0;
    p.g_lFeatureSplitter = 0;
    p.g_lFeatureVideoEffects = 1;
    p.g_lFeatureCamera = 1;
    p.g_lFeatureRecorder = 1;
    p.g_lFeatureCdBurner = -1;
    p.g_lFeatureYouTube = 0;
    p.g_lFeatureNotes = 1;
    p.g_lFeatureListsTree = 0;
    p.g_lToolbarStyle = 1;
    return p;
}
} // namespace

const EditionProfile &editionProfile()
{
    static const EditionProfile profile = makeProfile();
    return profile;
}

QString AppTitle()
{
    const EditionProfile &p = editionProfile();
    return p.g_sAppName + QLatin1Char(' ') + p.g_sAppVersion;
}

} // namespace qm
