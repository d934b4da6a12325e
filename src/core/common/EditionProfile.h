#pragma once

#include <QString>

#include <optional>

namespace qm {

// The editions the program can run as. Standard is the profile as it has always been; Full
// turns on the joiner, the splitter, the CD burner and the Items Lists tree.
enum class Edition { Standard, Full };

// The product's identity and feature switches, fixed once at start and read by every window.
// A feature is on only when its switch equals exactly 1 (see featureOn()).
struct EditionProfile {
    Edition edition = Edition::Standard;
    QString appCompany;       // company part of the settings root
    QString appName;          // product name: titles, prompts, settings root
    QString appVersion;       // version in the application title
    QString appInsideVersion; // version line of the splash window
    QString backColor;        // decimal colour value of window backgrounds; "" keeps the design
    QString skinBackground;   // picture files under AppDir/View/; "" keeps the design look
    QString skinBottom;
    QString skinToolbar;
    QString skinTitle;
    int featureConverter = 0;
    int featureJoiner = 0;
    int featureSplitter = 0;
    int featureVideoEffects = 0;
    int featureCamera = 0;
    int featureRecorder = 0;
    int featureCdBurner = 0;
    int featureYouTube = 0;
    int featureNotes = 0;
    int featureListsTree = 0;
    int toolbarStyle = 0; // 1: 22-pixel images and a 600-twip band; else 28 pixels, 900 twips
};

// The profile of an edition, as a value.
EditionProfile makeEditionProfile(Edition edition);

// Chooses the edition of this process. It counts only before the profile is first read: once
// editionProfile() has been built nothing changes, and the answer is whether the profile built
// is of that edition.
bool chooseEdition(Edition edition);

// "full" or "standard" (any case, blanks around ignored); nothing for any other text.
std::optional<Edition> editionFromName(const QString &name);
// "Full" or "Standard", as the About box shows it.
QString editionName(Edition edition);

// The profile of the chosen edition (built on first use, never changed afterwards).
const EditionProfile &editionProfile();

// True when a feature switch of the profile turns its feature on.
constexpr bool featureOn(int featureSwitch) { return featureSwitch == 1; }

// appName, one blank, appVersion: "Quillmoor 1.0".
QString appTitle();

} // namespace qm
