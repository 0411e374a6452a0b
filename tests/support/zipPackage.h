// SPDX-License-Identifier: GPL-3.0-or-later
// ZIP packages built in memory, for workbooks whose parts a test writes itself.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kvt::test {

struct ZipPart {
  std::string name;
  std::string text;
};

// The bytes of a package holding the parts, deflated or, with aStored, as they are.
inline std::string zipBytes(const std::vector<ZipPart>& aParts, bool aStored = false) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create a ZIP package in memory");
  zip_source_keep(src);
  for (const auto& part : aParts) {
    zip_source_t* data = zip_source_buffer(zip, part.text.data(), part.text.size(), 0);
    const zip_int64_t index = zip_file_add(zip, part.name.c_str(), data, ZIP_FL_OVERWRITE);
    if (aStored) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  zip_close(zip);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(src, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace kvt::test
