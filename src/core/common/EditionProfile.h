#pragma once

#include <QString>

namespace qm {

// The product's identity and feature switches, fixed once at start and read by every window.
// A feature is on only when its switch equals exactly 1 (see featureOn()).
struct EditionProfile {
    QString g_sAppCompany;       // company part of the settings root
    QString g_sAppName;          // product name: titles, prompts, settings root
    QString g_sAppVersion;       // version in the application title
    QString g_sAppInsideVersion; // version line of the splash window
    QString g_sBackColor;        // decimal colour value of window backgrounds; "" keeps the design
    QString g_sSkinBackground;   // picture files under AppDir/View/; "" keeps the design look
    QString g_sSkinBottom;
    QString g_sSkinToolbar;
    QString g_sSkinTitle;
    int g_lFeatureConverter = 0;
    int g_lFeatureJoiner = 0;
    int g_lFeatureSplitter = 0;
    int g_lFeatureVideoEffects = 0;
    int g_lFeatureCamera = 0;
    int g_lFeatureRecorder = 0;
    int g_lFeatureCdBurner = 0;
    int g_lFeatureYouTube = 0;
    int g_lFeatureNotes = 0;
    int g_lFeatureListsTree = 0;
    int g_lToolbarStyle = 0; // 1: 22-pixel images and a 600-twip band; else 28 pixels, 900 twips
};

// The profile of this edition (built on first use, never changed afterwards).
const EditionProfile &editionProfile();

// True when a feature switch of the profile turns its feature on.
constexpr bool featureOn(int featureSwitch) { return featureSwitch == 1; }

// g_sAppName, one blank, g_sAppVersion: "Quillmoor 1.0".
QString AppTitle();

} // namespace qm
