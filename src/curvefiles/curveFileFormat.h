// SPDX-License-Identifier: GPL-3.0-or-later
// Section and key names of the two curve files the program writes, shared by the writers and
// the tests. The layout of both files is described in curveFileFormat.md.
#pragma once

#include <string_view>

namespace kvt {

// QVOP indentation curve file (".qvop").
namespace qvop {

inline constexpr std::string_view kExtension = ".qvop";

inline constexpr std::string_view kSectionCurve = "curve";
inline constexpr std::string_view kSectionIndenter = "indenter";
// Older files may carry it; the writer always removes it.
inline constexpr std::string_view kSectionPositions = "positions";

// [curve]
inline constexpr std::string_view kPointCount = "point_count";
inline constexpr std::string_view kLoadFactor = "loadfactor";
inline constexpr std::string_view kDepthFactor = "depthfactor";
inline constexpr std::string_view kTimeFactor = "timefactor";
// Point keys: prefix + point index in decimal ("load_0", "depth_0", "time_0", "load_1", ...).
inline constexpr std::string_view kLoadPrefix = "load_";
inline constexpr std::string_view kDepthPrefix = "depth_";
inline constexpr std::string_view kTimePrefix = "time_";
inline constexpr std::string_view kXPos = "x_pos";
inline constexpr std::string_view kYPos = "y_pos";

// [indenter]
inline constexpr std::string_view kIndenterNy = "indenter_ny";
inline constexpr std::string_view kIndenterEValue = "indenter_e_value";
inline constexpr std::string_view kIndenterEFactor = "indenter_e_factor";
inline constexpr std::string_view kEffectiveNy = "effective_ny";
inline constexpr std::string_view kEffectiveEValue = "effective_e_value";
inline constexpr std::string_view kEffectiveEFactor = "effective_e_factor";
inline constexpr std::string_view kHardnessValue = "hardness_value";
inline constexpr std::string_view kHardnessFactor = "hardness_factor";
inline constexpr std::string_view kRadiusAreaHardnessIndex = "radius_area_hardness_index";

// Moduli and hardness are given in GPa: value x 10^9 Pa.
inline constexpr int kGigaExponent = 9;
// "radius_area_hardness_index" value saying that the file carries the hardness.
inline constexpr int kHardnessIndex = 2;

}  // namespace qvop

// QVSKQ scratch curve file (".qvskq").
namespace qvskq {

inline constexpr std::string_view kExtension = ".qvskq";

inline constexpr std::string_view kSectionIndenter = "indenter";
inline constexpr std::string_view kSectionScratch = "scratch";

// [indenter]
inline constexpr std::string_view kIndenterNy = "indenter_ny";
inline constexpr std::string_view kIndenterEValue = "indenter_e_value";
inline constexpr std::string_view kIndenterEFactor = "indenter_e_factor";
inline constexpr int kGigaExponent = 9;

// [scratch]
inline constexpr std::string_view kPointCount = "scratch_point_count";
inline constexpr std::string_view kNormalForceFactor = "normal_forcefactor";
inline constexpr std::string_view kLateralForceFactor = "lateral_forcefactor";
inline constexpr std::string_view kPenetrationDepthFactor = "penetration_depthfactor";
inline constexpr std::string_view kPathFactor = "pathfactor";
inline constexpr std::string_view kPostScanFactor = "post_scanfactor";
// Point keys: prefix + point index in decimal.
inline constexpr std::string_view kNormalForcePrefix = "normal_force_value_";
inline constexpr std::string_view kLateralForcePrefix = "lateral_force_value_";
inline constexpr std::string_view kPenetrationDepthPrefix = "penetration_depth_value_";
inline constexpr std::string_view kPathPrefix = "path_value_";
inline constexpr std::string_view kPostScanPrefix = "post_scan_value_";

}  // namespace qvskq

}  // namespace kvt
