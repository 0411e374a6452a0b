// SPDX-License-Identifier: GPL-3.0-or-later
// Look of the main window shared by the files of TForm1: font sizes, the vertical places of the
// panel rows, the result hints and small helpers for captions.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QLabel;

namespace kvt::form {

inline const QColor kWindowColor(0xC6, 0xE9, 0xED);  // ARGB FFC6E9ED
inline const QColor kPanelColor(0xEC, 0xF6, 0xF7);   // ARGB FFECF6F7

inline constexpr int kCaptionPixels = 14;  // labels, group boxes, type and mode buttons, button
inline constexpr int kControlPixels = 12;  // combo boxes, spin and number boxes

// Vertical places of the panel rows and of the column headers.
inline constexpr int kPathRowY = 62;
inline constexpr int kRowPitch = 26;
inline constexpr int kHeaderYIndentation = 94;
inline constexpr int kHeaderYScratch = kHeaderYIndentation - 52;
inline constexpr int kResultRowY = 64;
inline constexpr int kGroupHeight = 193;

inline constexpr const char* kResultInputHint =
    "Enter the results of the Oliver && Pharr analyzis performed in the measurement device "
    "software.";
inline constexpr const char* kResultColumnHint =
    "Define the dimension and column order for the results of the Oliver && Pharr analyzis "
    "performed in the measurement device software.";

// Label texts are written as captions are ("&&" for one ampersand); a QLabel shows them as
// they are, so the doubled ampersand is reduced here.
QString labelText(const std::string& aCaption);

QFont pixelFont(const QFont& aBase, int aPixels);

QStringList toQStringList(const std::vector<std::string>& aItems);

// The largest font size from aPixels down to 10 at which the word-wrapped label shows its whole
// text in its current size.
void fitWrappedLabel(QLabel* aLabel, int aPixels);

}  // namespace kvt::form
