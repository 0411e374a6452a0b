#include "modes/fileNameUtil.h"

namespace kvt {

bool isPathDelimiter(char aChar) {
#ifdef _WIN32
  return aChar == '\\' || aChar == '/' || aChar == ':';
#else
  return aChar == '/';
#endif
}

namespace {

size_t nameStart(const std::string& aFileName) {
  for (size_t i = aFileName.size(); i > 0; --i) {
    if (isPathDelimiter(aFileName[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string changeFileExt(const std::string& aFileName, const std::string& aExtension) {
  const size_t start = nameStart(aFileName);
  const size_t dot = aFileName.rfind('.');
  if (dot != std::string::npos && dot >= start) return aFileName.substr(0, dot) + aExtension;
  return aFileName + aExtension;
}

std::string extractFileName(const std::string& aFileName) {
  return aFileName.substr(nameStart(aFileName));
}

std::string extractFilePath(const std::string& aFileName) {
  return aFileName.substr(0, nameStart(aFileName));
}

}  // namespace kvt
