/*
 * Builds the product profile for the chosen edition once, on first read, and keeps it fixed for
 * the run. chooseEdition may change the edition only until editionProfile() first runs; afterwards
 * it only reports whether the built profile matches. Full differs from Standard only in four
 * switches, which it sets to 1.
 */
#include "core/common/EditionProfile.h"

#include "core/common/Version.h"

namespace qm {

namespace {
// Written once, before the profile is built; read once, when it is built.
Edition g_chosenEdition = Edition::Standard;
bool g_profileBuilt = false;
} // namespace

EditionProfile makeEditionProfile(Edition edition)
{
    EditionProfile p;
    p.edition = edition;
    p.appCompany = QStringLiteral("Brenwick");
    p.appName = QStringLiteral("Quillmoor");
    p.appVersion = QStringLiteral(QM_VERSION_SHORT);
    p.appInsideVersion = QStringLiteral(QM_VERSION);
    p.backColor = QStringLiteral("-2147483633");
    p.featureConverter = 1;
    p.featureJoiner = 0;
    p.featureSplitter = 0;
    p.featureVideoEffects = 1;
    p.featureCamera = 1;
    p.featureRecorder = 1;
    // -1 is off, like 0, since featureOn accepts only exactly 1.
    p.featureCdBurner = -1;
    p.featureYouTube = 0;
    p.featureNotes = 1;
    p.featureListsTree = 0;
    p.toolbarStyle = 1;
    if (edition == Edition::Full) {
        p.featureJoiner = 1;
        p.featureSplitter = 1;
        p.featureCdBurner = 1;
        p.featureListsTree = 1;
    }
    return p;
}

bool chooseEdition(Edition edition)
{
    // Example: choosing Full after the first editionProfile() call built Standard returns false
    // and changes nothing.
    if (g_profileBuilt)
        return editionProfile().edition == edition;
    g_chosenEdition = edition;
    return true;
}

std::optional<Edition> editionFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("full"))
        return Edition::Full;
    if (n == QLatin1String("standard"))
        return Edition::Standard;
    return std::nullopt;
}

QString editionName(Edition edition)
{
    return edition == Edition::Full ? QStringLiteral("Full") : QStringLiteral("Standard");
}

const EditionProfile &editionProfile()
{
    // The flag is set inside the one-time initializer, so every later chooseEdition sees it.
    static const EditionProfile profile = [] {
        g_profileBuilt = true;
        return makeEditionProfile(g_chosenEdition);
    }();
    return profile;
}

QString appTitle()
{
    const EditionProfile &p = editionProfile();
    return p.appName + QLatin1Char(' ') + p.appVersion;
}

} // namespace qm
