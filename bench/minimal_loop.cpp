// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the command-line benchmark (cli_vs_loop.sh): the least a converter of a
// column text file must do, written by hand. Reads the whole file, skips the header line,
// parses three numbers per line (time, load, depth), formats each with up to 15 significant
// digits as "load_i=...", "depth_i=...", "time_i=..." lines with CR LF, and writes the result
// in one go. No channels, no scaling, no INI layer.
//
//   minimal_loop INPUT OUTPUT
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readAll(const char* aName, std::string& aBytes) {
  std::ifstream in(aName, std::ios::binary);
  if (!in) return false;
  aBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void appendValue(std::string& aOut, const char* aKey, size_t aIndex, double aValue) {
  char buffer[64];
  aOut += aKey;
  auto r = std::to_chars(buffer, buffer + sizeof buffer, aIndex);
  aOut.append(buffer, r.ptr);
  aOut += '=';
  r = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::general, 15);
  aOut.append(buffer, r.ptr);
  aOut += "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: minimal_loop INPUT OUTPUT\n";
    return 2;
  }
  std::string text;
  if (!readAll(argv[1], text)) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<double> time, load, depth;
  size_t pos = text.find('\n');
  pos = pos == std::string::npos ? text.size() : pos + 1;  // header line
  const char* p = text.data() + pos;
  const char* end = text.data() + text.size();
  while (p < end) {
    double v[3] = {0, 0, 0};
    for (double& value : v) {
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      auto r = std::from_chars(p, end, value);
      p = r.ptr;
    }
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
    time.push_back(v[0]);
    load.push_back(v[1]);
    depth.push_back(v[2]);
  }
  std::string out = "[curve]\r\npoint_count=" + std::to_string(load.size()) + "\r\n";
  out.reserve(load.size() * 3 * 24);
  for (size_t i = 0; i < load.size(); ++i) {
    appendValue(out, "load_", i, load[i]);
    appendValue(out, "depth_", i, depth[i]);
    appendValue(out, "time_", i, time[i]);
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
      std::fclose(f) != 0) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << argv[2] << "\n";
  return 0;
}
