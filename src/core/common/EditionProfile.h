#pragma once

#include <QString>

namespace qm {

// The product's identity and feature switches, fixed once at start and read by every window.
// A feature is on only when its switch equals exactly 1 (see featureOn()).
struct EditionProfile {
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

// The profile of this edition (built on first use, never changed afterwards).
const EditionProfile &editionProfile();

// True when a feature switch of the profile turns its feature on.
constexpr bool featureOn(int featureSwitch) { return featureSwitch == 1; }

// appName, one blank, appVersion: "Quillmoor 1.0".
QString appTitle();

} // namespace qm
