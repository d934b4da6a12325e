#include "core/common/EditionProfile.h"

namespace qm {

namespace {
EditionProfile makeProfile()
{
    EditionProfile p;
    p.appCompany = QStringLiteral("Brenwick");
    p.appName = QStringLiteral("Quillmoor");
    p.appVersion = QStringLiteral("1.0");
    p.appInsideVersion = QStringLiteral("1.0.4");
    p.backColor = QStringLiteral("-2147483633");
    p.featureConverter = 1;
    p.featureJoiner = 0;
    p.featureSplitter = 0;
    p.featureVideoEffects = 1;
    p.featureCamera = 1;
    p.featureRecorder = 1;
    p.featureCdBurner = -1;
    p.featureYouTube = 0;
    p.featureNotes = 1;
    p.featureListsTree = 0;
    p.toolbarStyle = 1;
    return p;
}
} // namespace

const EditionProfile &editionProfile()
{
    static const EditionProfile profile = makeProfile();
    return profile;
}

QString appTitle()
{
    const EditionProfile &p = editionProfile();
    return p.appName + QLatin1Char(' ') + p.appVersion;
}

} // namespace qm
