#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of the desktop program: runs it under xvfb-run, converts an indentation, a scratch
# and an indentation series example through the window and saves a screenshot of each (plus
# the empty window), and a picture of the preview ("Open...") of an indentation series workbook.
#
#   tools/screenshots.sh [OUT_DIR]      (default: build/screenshots)
#
# BUILD_DIR chooses an existing build folder instead of the default preset's.
# Examples: the real instrument exports of ../shared/realdata when they are there (a Hysitron
# indentation text export and a scratch tester workbook), else the small examples in
# tests/data/modes. Inputs are copied into a temporary folder first, because a conversion
# writes its curve file beside the input.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -n "${BUILD_DIR:-}" ]; then
  build=$(cd "$BUILD_DIR" && pwd)
  cmake --build "$build" -j2 --target kurvato_screenshots
else
  build=$root/build/default
  cmake --preset default -DKVT_BUILD_GUI=ON >/dev/null
  cmake --build --preset default -j2 --target kurvato_screenshots
fi
tool=$build/src/app/kurvato_screenshots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

realdata=$root/../shared/realdata
# Common part of every settings file: the indenter of a typical diamond tip.
experimental="ind_emod=1141
ind_emod_unit=1
ind_ny=0.07
sample_ny=0.3"

if [ -f "$realdata/hysitron-txt/RobinSteel0000LC.txt" ]; then
  indent_input=$realdata/hysitron-txt/RobinSteel0000LC.txt
  # Depth (nm), Load (µN), Time (s)
  indent_settings="depth_column=1
depth_column_unit=3
load_column=2
load_column_unit=3
time_column=3
time_column_unit=0
eff_emod=200
hardness=5
mode_ind_single_text=1"
else
  indent_input=$root/tests/data/modes/indent.txt
  # Time (s), Load (mN), Depth (nm)
  indent_settings="time_column=1
time_column_unit=0
load_column=2
load_column_unit=2
depth_column=3
depth_column_unit=3
eff_emod=70
hardness=2
mode_ind_single_text=1"
fi

if [ -f "$realdata/scratch-xlsx/12N-40Cr.xlsx" ]; then
  scratch_input=$realdata/scratch-xlsx/12N-40Cr.xlsx
  # X (mm), Fn (N), Measured Fn (N), Ft (N), AE (%), Time (sec): the workbook has no depth or
  # post-scan channel, so two other columns stand in for them.
  scratch_settings="path_column=1
path_column_unit=1
load_column=3
load_column_unit=1
lateral_load_column=4
lateral_load_column_unit=1
depth_column=5
depth_column_unit=2
post_scan_column=6
post_scan_column_unit=2
mode_scr_single_excel=1
mode_scr_single_text=0"
else
  scratch_input=$root/tests/data/modes/scratch.txt
  # Fn (mN); Ft (mN); Pd (nm); X (µm); Ps (nm)
  scratch_settings="load_column=1
load_column_unit=2
lateral_load_column=2
lateral_load_column_unit=2
depth_column=3
depth_column_unit=3
path_column=4
path_column_unit=2
post_scan_column=5
post_scan_column_unit=3
mode_scr_single_text=1"
fi

if [ -f "$realdata/g200-xls/Popin.xls" ]; then
  series_input=$realdata/g200-xls/Popin.xls
  # Results sheet: modulus 2, hardness 3 (GPa); Test sheets: Displacement Into Surface (nm),
  # Load On Sample (mN), Time On Sample (s).
  series_settings="depth_column=2
depth_column_unit=3
load_column=3
load_column_unit=2
time_column=4
time_column_unit=0
eff_emod_column=2
eff_emod_unit=1
hardness_column=3
hardness_unit=1
x_pos_column=0
y_pos_column=0
mode_ind_series_excel=1"
else
  series_input=$root/tests/data/cli/indent_series.xlsx
  # Summary: key, x, y (µm), hardness, modulus (GPa); Test sheets: time (s), load (mN), depth (nm)
  series_settings="time_column=1
time_column_unit=0
load_column=2
load_column_unit=2
depth_column=3
depth_column_unit=3
x_pos_column=2
x_pos_unit=2
y_pos_column=3
y_pos_unit=2
hardness_column=4
hardness_unit=1
eff_emod_column=5
eff_emod_unit=1
mode_ind_series_excel=1"
fi

if [ -f "$realdata/kla-inview-xlsx/FusedSilica.xlsx" ]; then
  preview_input=$realdata/kla-inview-xlsx/FusedSilica.xlsx
else
  preview_input=$root/tests/data/cli/indent_series.xlsx
fi

# shoot NAME INPUT SETTINGS [--preview]: one run in a folder of its own with its own kvt.ini.
shoot() {
  local name=$1 input=$2 settings=$3 mode=${4:-}
  local dir=$work/$name
  mkdir -p "$dir"
  printf '[settings]\n%s\n%s\n' "$settings" "$experimental" >"$dir/kvt.ini"
  local args=("$out/$name.png")
  if [ -n "$mode" ]; then args=("$mode" "${args[@]}"); fi
  if [ -n "$input" ]; then
    cp "$input" "$dir/"
    args+=("$dir/$(basename "$input")")
  fi
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x900x24" "$tool" "${args[@]}")
  echo "saved $out/$name.png"
}

shoot start "" "measurement_indentation=1"
shoot indentation "$indent_input" "measurement_indentation=1
$indent_settings"
shoot scratch "$scratch_input" "measurement_indentation=0
measurement_scratch=1
$scratch_settings"
shoot series "$series_input" "measurement_indentation=1
$series_settings"
shoot preview "$preview_input" "measurement_indentation=1" --preview
