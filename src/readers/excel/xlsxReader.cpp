// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of .xlsx workbooks. A deflated part of up to 32 MB is inflated in one go (libdeflate);
// larger ones, stored ones and the heads of sheets that a preview looks at are inflated in
// chunks, so a large sheet is never held as one string. Sheets and shared strings go through a
// quick scanner of the plain XML that writers produce (plainXml.h); a part beyond it, and every
// other part, is parsed with the full XML parser (expat). Only the sheet list, the shared
// strings and the cells' stored values are read; formulas are not evaluated.
#include <expat.h>
#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "model/exceptions.h"
#include "model/orderedTasks.h"
#include "readers/excel/plainXml.h"
#include "readers/excel/workbookData.h"

namespace kvt::excel {

namespace {

// Limits for untrusted packages: decompressed bytes per part and per workbook, and the
// compression ratio above which a large part is taken for a zip bomb.
constexpr std::uint64_t kMaxPartBytes = 512ull << 20;
constexpr std::uint64_t kMaxWorkbookBytes = 1024ull << 20;
constexpr std::uint64_t kRatioCheckFrom = 16ull << 20;
constexpr std::uint64_t kMaxRatio = 250;
// Items of the shared string table: each takes an index entry and, unless it is empty, a pool
// entry of its own, so their number bounds the memory of the table.
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 24;
constexpr std::size_t kChunk = 64 * 1024;
// Largest part inflated in one go rather than chunk by chunk.
constexpr std::uint64_t kWholePartBytes = 32u << 20;
// The inflated bytes of neighbouring sheets read as one piece of work on one thread.
constexpr std::uint64_t kSheetBytesPerTask = 256u << 10;

std::string_view localName(const XML_Char* aName) {
  std::string_view n(aName);
  const auto bar = n.rfind('|');
  return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

// Value of the attribute with the local name; with aNamespaced only attributes in some
// namespace count (r:id), without it only attributes without one.
const XML_Char* attribute(const XML_Char** aAttrs, std::string_view aLocal,
                          bool aNamespaced = false) {
  for (const XML_Char** a = aAttrs; *a; a += 2) {
    std::string_view n(a[0]);
    const auto bar = n.rfind('|');
    const bool hasNs = bar != std::string_view::npos;
    if (hasNs != aNamespaced) continue;
    if ((hasNs ? n.substr(bar + 1) : n) == aLocal) return a[1];
  }
  return nullptr;
}

bool endsWith(std::string_view aText, std::string_view aEnd) {
  return aText.size() >= aEnd.size() && aText.substr(aText.size() - aEnd.size()) == aEnd;
}

using plainxml::hexDigit;

// Resolves the "_xHHHH_" escapes that writers use for characters XML cannot carry.
void decodeEscapes(std::string& aText) {
  if (aText.find("_x") == std::string::npos) return;
  std::string out;
  out.reserve(aText.size());
  std::uint32_t pendingHigh = 0;
  for (std::size_t i = 0; i < aText.size();) {
    std::uint32_t unit = 0;
    bool escaped =
        i + 7 <= aText.size() && aText[i] == '_' && aText[i + 1] == 'x' && aText[i + 6] == '_';
    for (std::size_t k = 2; escaped && k < 6; ++k) {
      const int h = hexDigit(aText[i + k]);
      if (h < 0) escaped = false;
      unit = unit * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
    }
    if (!escaped) {
      if (pendingHigh) appendUtf8(out, 0xFFFD), pendingHigh = 0;
      out += aText[i++];
      continue;
    }
    i += 7;
    if (pendingHigh && unit >= 0xDC00 && unit <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh = 0;
      continue;
    }
    if (pendingHigh) appendUtf8(out, 0xFFFD), pendingHigh = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      pendingHigh = unit;
    } else {
      appendUtf8(out, unit);
    }
  }
  if (pendingHigh) appendUtf8(out, 0xFFFD);
  aText = std::move(out);
}

// "A1" -> 0-based column and row; false when the text is no cell reference.
bool parseCellRef(std::string_view aRef, std::uint32_t& aCol, std::uint32_t& aRow) {
  std::size_t i = 0;
  std::uint64_t col = 0;
  while (i < aRef.size() && i < 4) {
    char c = aRef[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    ++i;
  }
  if (i == 0 || i == aRef.size()) return false;
  std::uint64_t row = 0;
  for (std::size_t k = i; k < aRef.size(); ++k) {
    const char c = aRef[k];
    if (c < '0' || c > '9' || k - i >= 8) return false;
    row = row * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (row == 0 || col > kMaxColumns || row > kMaxRows) {
    throw FormatError("cell " + std::string(aRef) + " beyond the limits of a sheet");
  }
  aCol = static_cast<std::uint32_t>(col - 1);
  aRow = static_cast<std::uint32_t>(row - 1);
  return true;
}

std::string_view trimmed(std::string_view aText) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= ' ') aText.remove_prefix(1);
  while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= ' ') aText.remove_suffix(1);
  return aText;
}

// A number as stored in <v>: writers emit up to 17 significant digits or forms like "1E-007".
bool parseNumber(std::string_view aText, double& aValue) {
  aText = trimmed(aText);
  if (!aText.empty() && aText.front() == '+') aText.remove_prefix(1);
  if (aText.empty()) return false;
  const auto [end, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), aValue);
  if (end != aText.data() + aText.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Some writers round the largest double up to 16 digits ("1.797693134862316e+308"); such
    // texts mean the largest magnitude, tiny ones zero.
    const auto e = aText.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < aText.size() && aText[e + 1] == '-';
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::max();
    aValue = aText.front() == '-' ? -magnitude : magnitude;
    return true;
  }
  return ec == std::errc();
}

// Resolves a relationship target against the folder of the part that refers to it.
std::string resolveTarget(const std::string& aSourcePart, std::string_view aTarget) {
  std::string target;
  for (std::size_t i = 0; i < aTarget.size(); ++i) {
    if (aTarget[i] == '%' && i + 2 < aTarget.size() && hexDigit(aTarget[i + 1]) >= 0 &&
        hexDigit(aTarget[i + 2]) >= 0) {
      target += static_cast<char>(hexDigit(aTarget[i + 1]) * 16 + hexDigit(aTarget[i + 2]));
      i += 2;
    } else {
      target += aTarget[i] == '\\' ? '/' : aTarget[i];
    }
  }
  std::string path;
  if (!target.empty() && target.front() == '/') {
    path = target.substr(1);
  } else {
    const auto slash = aSourcePart.rfind('/');
    path = (slash == std::string::npos ? std::string() : aSourcePart.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const auto& p : parts) result += (result.empty() ? "" : "/") + p;
  return result;
}

std::string relsPartOf(const std::string& aPart) {
  const auto slash = aPart.rfind('/');
  if (slash == std::string::npos) return "_rels/" + aPart + ".rels";
  return aPart.substr(0, slash + 1) + "_rels/" + aPart.substr(slash + 1) + ".rels";
}

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view aName, const XML_Char** aAttrs) = 0;
  virtual void end(std::string_view aName) = 0;
  virtual void text(const XML_Char* /*aText*/, int /*aLen*/) {}
  // True when the handler has read all it wants; the part's remaining bytes are not parsed.
  virtual bool finished() const { return false; }
};

// Thrown by a handler to stop the parser once it has read all it wants (see finished()).
struct EnoughRead {};

class ZipPackage {
 public:
  // aInflatedBefore counts towards the workbook's limit as if the package had already inflated
  // that many bytes.
  explicit ZipPackage(std::string_view aBytes, std::uint64_t aInflatedBefore = 0)
      : fFileSize(aBytes.size()), fTotal(aInflatedBefore) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(aBytes.data(), aBytes.size(), 0, &error);
    if (!src) fail(error);
    {
      // Reading the directory converts the entries' times with the C library's time zone
      // state; packages are opened one at a time, whichever thread opens them.
      static std::mutex openMutex;
      std::lock_guard lock(openMutex);
      fZip = zip_open_from_source(src, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    }
    if (!fZip) {
      zip_source_free(src);
      fail(error);
    }
    zip_error_fini(&error);
    // The directory's names once, so that finding a part costs no search through all of them
    // (a name search that ignores case goes through every entry).
    const zip_int64_t entries = zip_get_num_entries(fZip, 0);
    fNames.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(entries, 0)));
    for (zip_int64_t i = 0; i < entries; ++i) {
      const char* name = zip_get_name(fZip, static_cast<zip_uint64_t>(i), 0);
      if (name != nullptr) fNames.emplace(asciiLower(name), static_cast<zip_uint64_t>(i));
    }
  }
  ~ZipPackage() {
    if (fZip) zip_discard(fZip);
  }
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  std::optional<zip_uint64_t> locate(const std::string& aName) const {
    if (aName.empty()) return std::nullopt;
    const auto it = fNames.find(asciiLower(aName));
    if (it == fNames.end()) return std::nullopt;
    return it->second;
  }

  // The size the directory gives for the part; 0 when it gives none.
  std::uint64_t declaredSize(zip_uint64_t aIndex) const {
    std::lock_guard lock(fMutex);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(fZip, aIndex, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
    return st.size;
  }
  // The most the part can inflate to: the size the directory gives (reading refuses a part
  // that inflates to more), or the limit of a part when it gives none.
  std::uint64_t sizeBound(zip_uint64_t aIndex) const {
    std::lock_guard lock(fMutex);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(fZip, aIndex, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      return kMaxPartBytes;
    }
    return st.size;
  }
  // Bytes inflated so far (with those counted in advance).
  std::uint64_t inflated() const { return fTotal; }

  // Inflates the part chunk by chunk into the handler's parser.
  // aWhole allows inflating the part in one go; a reading that stops early does better without.
  void parse(zip_uint64_t aIndex, const std::string& aPart, XmlHandler& aHandler,
             bool aWhole = true) {
    parse(aIndex, aPart, aHandler, aWhole, fTotal);
  }
  // Parses the part with the quick scanner of plain XML, or with the full parser where
  // aParsing asks for it or the part is beyond the scanner. aMake(aAgain) gives the handler;
  // with aAgain the full parser starts over after the scanner, and aMake drops what the
  // scanner's handler built.
  template <class MakeHandler>
  void read(zip_uint64_t aIndex, const std::string& aPart, XlsxSheetParsing aParsing,
            MakeHandler&& aMake, bool aWhole = true) {
    read(aIndex, aPart, aParsing, std::forward<MakeHandler>(aMake), aWhole, fTotal);
  }
  // The same for one of several parts read at once on other threads: aTotal, not the
  // package's count, holds the bytes inflated before and receives those of the part. The
  // package is shared: its calls into the ZIP library take turns, while inflating a part in
  // one go and parsing it run side by side.
  template <class MakeHandler>
  void read(zip_uint64_t aIndex, const std::string& aPart, XlsxSheetParsing aParsing,
            MakeHandler&& aMake, bool aWhole, std::uint64_t& aTotal);

 private:
  friend class PartReader;

  void parse(zip_uint64_t aIndex, const std::string& aPart, XmlHandler& aHandler, bool aWhole,
             std::uint64_t& aTotal);

  static std::string asciiLower(std::string_view aText) {
    std::string low(aText);
    for (char& c : low) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return low;
  }

  [[noreturn]] static void fail(zip_error_t& aError) {
    std::string message = "damaged ZIP package (" + std::string(zip_error_strerror(&aError)) + ")";
    zip_error_fini(&aError);
    throw FormatError(message);
  }

  zip_t* fZip = nullptr;
  std::uint64_t fFileSize;
  std::uint64_t fTotal;
  // The directory's names in lower case (ASCII) -> the first entry of that name.
  std::unordered_map<std::string, zip_uint64_t> fNames;
  // Held around every call into the ZIP library on fZip, which is not thread-safe.
  mutable std::mutex fMutex;
};

struct ParserContext {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::exception_ptr error;
  bool doctype = false;
};

void XMLCALL onStart(void* aData, const XML_Char* aName, const XML_Char** aAttrs) {
  auto* ctx = static_cast<ParserContext*>(aData);
  try {
    ctx->handler->start(localName(aName), aAttrs);
  } catch (...) {
    ctx->error = std::current_exception();
    XML_StopParser(ctx->parser, XML_FALSE);
  }
}

void XMLCALL onEnd(void* aData, const XML_Char* aName) {
  auto* ctx = static_cast<ParserContext*>(aData);
  try {
    ctx->handler->end(localName(aName));
  } catch (...) {
    ctx->error = std::current_exception();
    XML_StopParser(ctx->parser, XML_FALSE);
  }
}

void XMLCALL onText(void* aData, const XML_Char* aText, int aLen) {
  auto* ctx = static_cast<ParserContext*>(aData);
  try {
    ctx->handler->text(aText, aLen);
  } catch (...) {
    ctx->error = std::current_exception();
    XML_StopParser(ctx->parser, XML_FALSE);
  }
}

// Document type declarations have no place in a package part; refusing them keeps entity
// definitions (and their expansion) out altogether.
void XMLCALL onDoctype(void* aData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* ctx = static_cast<ParserContext*>(aData);
  ctx->doctype = true;
  XML_StopParser(ctx->parser, XML_FALSE);
}

struct ParserGuard {
  XML_Parser parser;
  ~ParserGuard() { XML_ParserFree(parser); }
};

// The inflated bytes of one part, read chunk by chunk within the package's limits. Every call
// into the ZIP library holds the package's lock; inflating in one go does not.
class PartReader {
 public:
  PartReader(const ZipPackage& aPackage, std::uint64_t aInflatedBefore, zip_uint64_t aIndex,
             const std::string& aPart, bool aWhole)
      : fPackage(aPackage), fPart(aPart), fInflatedBefore(aInflatedBefore) {
    zip_stat_t st;
    zip_stat_init(&st);
    {
      std::lock_guard lock(fPackage.fMutex);
      if (zip_stat_index(fPackage.fZip, aIndex, 0, &st) != 0) {
        throw FormatError("damaged ZIP package (" + aPart + ")");
      }
    }
    const std::uint64_t fileSize = fPackage.fFileSize;
    fCompressed =
        (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : std::max<std::uint64_t>(fileSize, 1);
    if (st.valid & ZIP_STAT_SIZE) fDeclared = st.size;
    if ((st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE)) check(st.size);
    if (aWhole && inflateWhole(aIndex, st, fileSize)) return;
    std::lock_guard lock(fPackage.fMutex);
    fFile = zip_fopen_index(fPackage.fZip, aIndex, 0);
    if (!fFile) {
      throw FormatError("cannot read " + aPart + " (" + std::string(zip_strerror(fPackage.fZip)) +
                        ")");
    }
  }
  ~PartReader() {
    if (fFile) {
      std::lock_guard lock(fPackage.fMutex);
      zip_fclose(fFile);
    }
    WholeBuffers& buffers = wholeBuffers();
    if (buffers.inflated.capacity() > kKeptBufferBytes) buffers = WholeBuffers();
  }
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // Up to aMax bytes into aOut; 0 at the end of the part.
  std::size_t read(char* aOut, std::size_t aMax) {
    if (!fFile) {
      const std::size_t n = std::min<std::size_t>(aMax, fWhole.size() - fWholeRead);
      if (n > 0) std::memcpy(aOut, fWhole.data() + fWholeRead, n);
      fWholeRead += n;
      fTotal += n;
      return n;
    }
    zip_int64_t got = 0;
    {
      std::lock_guard lock(fPackage.fMutex);
      got = zip_fread(fFile, aOut, aMax);
      if (got < 0) {
        throw FormatError("cannot inflate " + fPart + " (" + std::string(zip_file_strerror(fFile)) +
                          ")");
      }
    }
    fTotal += static_cast<std::uint64_t>(got);
    check(fTotal);
    // The workbook's limit adds up the sizes the directory gives, so a part may not inflate to
    // more: a directory that understates them would let the limit pass any amount.
    if (fDeclared && fTotal > *fDeclared) {
      throw FormatError(fPart + " inflates to more than the " + std::to_string(*fDeclared) +
                        " bytes the package's directory gives for it");
    }
    return static_cast<std::size_t>(got);
  }
  std::uint64_t total() const { return fTotal; }

  // The whole part when it was inflated in one go (and has not been read), which then counts as
  // read; a view without data otherwise.
  std::string_view whole() {
    if (fFile || fWholeRead > 0) return {};
    fWholeRead = fWhole.size();
    fTotal += fWhole.size();
    return fWhole;
  }

 private:
  void check(std::uint64_t aBytes) const {
    if (aBytes > kMaxPartBytes || fInflatedBefore + aBytes > kMaxWorkbookBytes ||
        (aBytes > kRatioCheckFrom &&
         aBytes / std::max<std::uint64_t>(fCompressed, 1) > kMaxRatio)) {
      throw FormatError("workbook part too large (zip bomb?)");
    }
  }

  // The buffers of the parts inflated in one go stay with the thread for its next part, unless
  // they grew large.
  struct WholeBuffers {
    std::string compressed;
    std::string inflated;
  };
#ifdef _WIN32
  // MinGW's runtime destroys thread_local objects with destructors on storage already freed
  // when a thread ends: there the buffers belong to the reader of one part.
  WholeBuffers fOwnBuffers;
  WholeBuffers& wholeBuffers() { return fOwnBuffers; }
#else
  static WholeBuffers& wholeBuffers() {
    thread_local WholeBuffers buffers;
    return buffers;
  }
#endif
  static constexpr std::size_t kKeptBufferBytes = 4u << 20;

  // A deflated part of moderate size is inflated in one go, which is about twice as fast as
  // inflating it chunk by chunk. Anything unexpected (a size or checksum that does not match,
  // damaged data) leaves the part to the chunked reading, which reports it.
  bool inflateWhole(zip_uint64_t aIndex, const zip_stat_t& aStat, std::uint64_t aFileSize) {
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                     ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if ((aStat.valid & kNeeded) != kNeeded || aStat.comp_method != ZIP_CM_DEFLATE ||
        aStat.encryption_method != ZIP_EM_NONE || aStat.size == 0 || aStat.size > kWholePartBytes ||
        aStat.comp_size == 0 || aStat.comp_size > aFileSize) {
      return false;
    }
    std::string& compressed = wholeBuffers().compressed;
    compressed.resize(static_cast<std::size_t>(aStat.comp_size));
    {
      std::lock_guard lock(fPackage.fMutex);
      zip_file_t* raw = zip_fopen_index(fPackage.fZip, aIndex, ZIP_FL_COMPRESSED);
      if (!raw) return false;
      const zip_int64_t got = zip_fread(raw, compressed.data(), compressed.size());
      zip_fclose(raw);
      if (got != static_cast<zip_int64_t>(compressed.size())) return false;
    }

    struct DecompressorFree {
      void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
#ifdef _WIN32
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
#else
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
#endif
    if (!decompressor) return false;
    std::string& inflated = wholeBuffers().inflated;
    inflated.resize(static_cast<std::size_t>(aStat.size));
    std::size_t actual = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor.get(), compressed.data(), compressed.size(),
                                      inflated.data(), inflated.size(), &actual);
    if (result != LIBDEFLATE_SUCCESS || actual != inflated.size() ||
        libdeflate_crc32(0, inflated.data(), inflated.size()) != aStat.crc) {
      return false;
    }
    fWhole = inflated;
    return true;
  }

  const ZipPackage& fPackage;
  const std::string& fPart;
  std::uint64_t fInflatedBefore;
  std::uint64_t fCompressed = 1;
  std::optional<std::uint64_t> fDeclared;  // the size the directory gives, if it gives one
  std::uint64_t fTotal = 0;
  zip_file_t* fFile = nullptr;
  std::string_view fWhole;  // the part inflated in one go, when fFile is null
  std::size_t fWholeRead = 0;
};

void ZipPackage::parse(zip_uint64_t aIndex, const std::string& aPart, XmlHandler& aHandler,
                       bool aWhole, std::uint64_t& aTotal) {
  PartReader reader(*this, aTotal, aIndex, aPart, aWhole);

  ParserContext ctx;
  ctx.parser = XML_ParserCreateNS(nullptr, '|');
  if (!ctx.parser) throw std::bad_alloc();
  ParserGuard parserGuard{ctx.parser};
  ctx.handler = &aHandler;
  XML_SetUserData(ctx.parser, &ctx);
  XML_SetElementHandler(ctx.parser, onStart, onEnd);
  XML_SetCharacterDataHandler(ctx.parser, onText);
  XML_SetStartDoctypeDeclHandler(ctx.parser, onDoctype);
  XML_SetParamEntityParsing(ctx.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  std::array<char, kChunk> buffer;
  plainxml::AttributeCounter attributes;
  for (;;) {
    const std::size_t got = reader.read(buffer.data(), buffer.size());
    const bool last = got == 0;
    attributes.scan(buffer.data(), got);
    if (XML_Parse(ctx.parser, buffer.data(), static_cast<int>(got), last) != XML_STATUS_OK) {
      if (ctx.error && aHandler.finished()) break;
      if (ctx.error) std::rethrow_exception(ctx.error);
      if (ctx.doctype) throw FormatError("document type declaration in " + aPart);
      throw FormatError("XML error in " + aPart + " at line " +
                        std::to_string(XML_GetCurrentLineNumber(ctx.parser)) + ": " +
                        XML_ErrorString(XML_GetErrorCode(ctx.parser)));
    }
    if (last) break;
  }
  aTotal += reader.total();
}

template <class MakeHandler>
void ZipPackage::read(zip_uint64_t aIndex, const std::string& aPart, XlsxSheetParsing aParsing,
                      MakeHandler&& aMake, bool aWhole, std::uint64_t& aTotal) {
  bool again = false;
  if (aParsing != XlsxSheetParsing::Full) {
    auto quick = aMake(false);
    PartReader reader(*this, aTotal, aIndex, aPart, aWhole);
    bool done = true;  // also when the handler has read all it wants
    try {
      done = plainxml::scan(reader, quick) == plainxml::Outcome::Read;
    } catch (const EnoughRead&) {
    }
    if (done) {
      aTotal += reader.total();
      return;
    }
    if (aParsing == XlsxSheetParsing::QuickOnly) {
      throw FormatError("XML beyond the quick scanner in " + aPart);
    }
    again = true;
  }
  auto full = aMake(again);
  parse(aIndex, aPart, full, aWhole, aTotal);
}

// _rels/*.rels: relationship id -> type and resolved target.
class RelsHandler : public XmlHandler {
 public:
  struct Rel {
    std::string type;
    std::string target;
  };
  explicit RelsHandler(std::string aSourcePart) : fSource(std::move(aSourcePart)) {}

  void start(std::string_view aName, const XML_Char** aAttrs) override {
    if (aName != "Relationship") return;
    const char* id = attribute(aAttrs, "Id");
    const char* type = attribute(aAttrs, "Type");
    const char* target = attribute(aAttrs, "Target");
    const char* mode = attribute(aAttrs, "TargetMode");
    if (!id || !target || (mode && std::string_view(mode) == "External")) return;
    rels.emplace(id, Rel{type ? type : "", resolveTarget(fSource, target)});
  }
  void end(std::string_view) override {}

  std::map<std::string, Rel> rels;

 private:
  std::string fSource;
};

class WorkbookHandler : public XmlHandler {
 public:
  struct SheetEntry {
    std::string name;
    std::string relId;
  };
  void start(std::string_view aName, const XML_Char** aAttrs) override {
    if (aName != "sheet") return;
    const char* name = attribute(aAttrs, "name");
    const char* id = attribute(aAttrs, "id", true);
    if (!name || !id) throw FormatError("sheet without name or relationship in the workbook");
    sheets.push_back({name, id});
  }
  void end(std::string_view) override {}

  std::vector<SheetEntry> sheets;
};

class SharedStringsHandler final : public XmlHandler {
 public:
  SharedStringsHandler(WorkbookData& aBook, std::vector<std::uint32_t>& aIndex, BudgetMeter& aMeter)
      : fBook(aBook), fIndex(aIndex), fMeter(aMeter) {}

  void start(std::string_view aName, const XML_Char**) override { start(aName); }
  void start(std::string_view aName, const plainxml::Attributes&) { start(aName); }
  void start(std::string_view aName) {
    if (aName == "si") {
      fInItem = true;
      fText.clear();
    } else if (aName == "rPh") {
      ++fPhonetic;
    } else if (aName == "t" && fInItem && fPhonetic == 0) {
      fCollect = true;
    }
  }
  void end(std::string_view aName) override {
    if (aName == "si") {
      if (fIndex.size() >= kMaxSharedStrings) {
        throw FormatError("more than " + std::to_string(kMaxSharedStrings) +
                          " items in the shared string table, far more than a measurement "
                          "workbook holds");
      }
      decodeEscapes(fText);
      fMeter.add(sizeof(std::uint32_t));
      if (!fText.empty()) {
        fMeter.add(textBytes(fText));
        fIndex.push_back(fBook.addString(std::move(fText)));
      } else {
        // Every empty item is the same text: one entry of the pool serves them all.
        if (!fEmpty) fEmpty = fBook.addString(std::string());
        fIndex.push_back(*fEmpty);
      }
      fText.clear();
      fInItem = false;
    } else if (aName == "rPh") {
      if (fPhonetic > 0) --fPhonetic;
    } else if (aName == "t") {
      fCollect = false;
    }
  }
  void text(const XML_Char* aText, int aLen) override {
    if (fCollect) fText.append(aText, static_cast<std::size_t>(aLen));
  }

 private:
  WorkbookData& fBook;
  std::vector<std::uint32_t>& fIndex;
  BudgetMeter& fMeter;
  std::optional<std::uint32_t> fEmpty;  // the pool's entry of the empty text, once there is one
  std::string fText;
  bool fInItem = false;
  bool fCollect = false;
  int fPhonetic = 0;
};

// The attributes of an element as the full parser gives them.
struct ExpatAttributes {
  const XML_Char** attrs;
  std::optional<std::string_view> get(std::string_view aName) const {
    const char* value = attribute(attrs, aName);
    if (!value) return std::nullopt;
    return std::string_view(value);
  }
};

class SheetHandler final : public XmlHandler {
 public:
  // Shared strings come from aBook, which is only read; the sheet's other texts go to aTexts.
  // Rows from aRowLimit on (counted from 0) are not read.
  SheetHandler(const WorkbookData& aBook, SheetData& aSheet, SheetTexts& aTexts,
               const std::vector<std::uint32_t>& aShared, std::uint32_t aRowLimit = kMaxRows)
      : fBook(aBook), fSheet(aSheet), fTexts(aTexts), fShared(aShared), fRowLimit(aRowLimit) {}

  bool finished() const override { return fFinished; }

  void start(std::string_view aName, const XML_Char** aAttrs) override {
    startElement(aName, ExpatAttributes{aAttrs});
  }

  void start(std::string_view aName, const plainxml::Attributes& aAttrs) {
    startElement(aName, aAttrs);
  }

  // aAttrs: get(name) gives the value of an unprefixed attribute.
  template <class Attributes>
  void startElement(std::string_view aName, const Attributes& aAttrs) {
    if (plainxml::same(aName, "c")) {
      startCell(aAttrs);
    } else if (plainxml::same(aName, "v") && fInCell) {
      fCollect = true;
    } else if (plainxml::same(aName, "is") && fInCell) {
      fInInline = true;
    } else if (plainxml::same(aName, "rPh")) {
      ++fPhonetic;
    } else if (plainxml::same(aName, "t") && fInInline && fPhonetic == 0) {
      fCollect = true;
    } else if (plainxml::same(aName, "row")) {
      startRow(aAttrs);
    }
  }

  void end(std::string_view aName) override {
    if (plainxml::same(aName, "c")) {
      if (fInCell) endCell();
      fInCell = false;
    } else if (plainxml::same(aName, "v") || plainxml::same(aName, "t")) {
      fCollect = false;
    } else if (plainxml::same(aName, "is")) {
      fInInline = false;
    } else if (plainxml::same(aName, "rPh")) {
      if (fPhonetic > 0) --fPhonetic;
    }
  }

  void text(const XML_Char* aText, int aLen) override {
    if (fCollect) {
      fValue.append(aText, static_cast<std::size_t>(aLen));
      fHasValue = true;
    }
  }

 private:
  enum class Type { Number, Shared, Inline, Text, Boolean, Error };

  template <class Attributes>
  void startRow(const Attributes& aAttrs) {
    const std::optional<std::string_view> r = aAttrs.get("r");
    std::uint64_t row = static_cast<std::uint64_t>(fRow) + 1;
    if (r) {
      std::string_view t = trimmed(*r);
      std::uint64_t n = 0;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
      if (ec != std::errc() || end != t.data() + t.size() || n == 0) {
        throw FormatError("invalid row number '" + std::string(*r) + "'");
      }
      row = n - 1;
    }
    if (row >= kMaxRows) throw FormatError("row beyond the limits of a sheet");
    stopAt(row);
    fRow = static_cast<std::int64_t>(row);
    fCol = -1;
  }

  // Rows come in ascending order in a worksheet part: the first row at or beyond the limit
  // ends the reading.
  void stopAt(std::uint64_t aRow) {
    if (aRow < fRowLimit) return;
    fFinished = true;
    throw EnoughRead{};
  }

  template <class Attributes>
  void startCell(const Attributes& aAttrs) {
    fInCell = true;
    fHasValue = false;
    fValue.clear();
    const std::optional<std::string_view> r = aAttrs.get("r");
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    if (r) {
      if (!parseCellRef(trimmed(*r), col, row)) {
        throw FormatError("invalid cell reference '" + std::string(*r) + "'");
      }
      stopAt(row);
      fRow = row;
      fCol = col;
    } else {
      if (fRow < 0) fRow = 0;
      ++fCol;
      if (fCol >= static_cast<std::int64_t>(kMaxColumns)) {
        throw FormatError("cell beyond the limits of a sheet");
      }
    }
    const std::string_view type = aAttrs.get("t").value_or("n");
    if (plainxml::same(type, "s")) {
      fType = Type::Shared;
    } else if (plainxml::same(type, "inlineStr")) {
      fType = Type::Inline;
    } else if (plainxml::same(type, "str") || plainxml::same(type, "d")) {
      fType = Type::Text;
    } else if (plainxml::same(type, "b")) {
      fType = Type::Boolean;
    } else if (plainxml::same(type, "e")) {
      fType = Type::Error;
    } else {
      fType = Type::Number;
    }
  }

  void endCell() {
    if (!fHasValue) return;
    const auto row = static_cast<std::uint32_t>(fRow);
    const auto col = static_cast<std::uint32_t>(fCol);
    switch (fType) {
      case Type::Number: {
        double value = 0.0;
        if (trimmed(fValue).empty()) return;
        if (!parseNumber(fValue, value)) {
          throw FormatError("invalid number '" + fValue.substr(0, 40) + "'");
        }
        fSheet.addNumber(row, col, value);
        break;
      }
      case Type::Shared: {
        double idx = -1.0;
        if (!parseNumber(fValue, idx) || idx < 0 || idx >= static_cast<double>(fShared.size()) ||
            idx != static_cast<double>(static_cast<std::uint64_t>(idx))) {
          throw FormatError("shared string index out of range");
        }
        const std::uint32_t s = fShared[static_cast<std::size_t>(idx)];
        if (!fBook.strings[s].empty()) fSheet.addText(row, col, s);
        break;
      }
      case Type::Inline:
      case Type::Text:
        if (!fValue.empty()) {
          decodeEscapes(fValue);
          fSheet.addText(row, col, fTexts.add(fValue));
        }
        break;
      case Type::Boolean: {
        const std::string_view v = trimmed(fValue);
        fSheet.addBoolean(row, col, v == "1" || v == "true" || v == "TRUE");
        break;
      }
      case Type::Error: {
        std::uint8_t code = 0;
        const std::string_view v = trimmed(fValue);
        if (errorCode(v, code)) {
          fSheet.addError(row, col, code);
        } else if (!v.empty()) {
          fSheet.addText(row, col, fTexts.add(std::string(v)));
        }
        break;
      }
    }
  }

  const WorkbookData& fBook;
  SheetData& fSheet;
  SheetTexts& fTexts;
  const std::vector<std::uint32_t>& fShared;
  std::uint32_t fRowLimit;
  bool fFinished = false;
  std::int64_t fRow = -1;
  std::int64_t fCol = -1;
  Type fType = Type::Number;
  std::string fValue;
  bool fInCell = false;
  bool fHasValue = false;
  bool fCollect = false;
  bool fInInline = false;
  int fPhonetic = 0;
};

constexpr std::string_view kOfficeDocumentRel = "/officeDocument";
constexpr std::string_view kWorksheetRel = "/worksheet";
constexpr std::string_view kSharedStringsRel = "/sharedStrings";

}  // namespace

std::shared_ptr<WorkbookData> readXlsx(std::string_view aBytes, const SheetRowLimit& aLimit,
                                       XlsxSheetParsing aParsing) {
  ZipPackage zip(aBytes);

  // The main part, from the package relationships; the usual place when they are missing.
  std::string workbookPart = "xl/workbook.xml";
  if (auto idx = zip.locate("_rels/.rels")) {
    RelsHandler rels("");
    zip.parse(*idx, "_rels/.rels", rels);
    for (const auto& [id, rel] : rels.rels) {
      if (endsWith(rel.type, kOfficeDocumentRel) && zip.locate(rel.target)) {
        workbookPart = rel.target;
        break;
      }
    }
  }
  const auto workbookIdx = zip.locate(workbookPart);
  if (!workbookIdx) throw FormatError("no workbook part in the package");
  WorkbookHandler workbook;
  zip.parse(*workbookIdx, workbookPart, workbook);

  RelsHandler rels(workbookPart);
  const std::string relsPart = relsPartOf(workbookPart);
  if (auto idx = zip.locate(relsPart)) zip.parse(*idx, relsPart, rels);

  auto book = std::make_shared<WorkbookData>();
  ReadBudget budget(aBytes.size());
  BudgetMeter sharedMeter;
  sharedMeter.attach(&budget);
  std::vector<std::uint32_t> shared;
  std::string sharedPart;
  for (const auto& [id, rel] : rels.rels) {
    if (endsWith(rel.type, kSharedStringsRel)) sharedPart = rel.target;
  }
  if (sharedPart.empty()) sharedPart = resolveTarget(workbookPart, "sharedStrings.xml");
  if (auto idx = zip.locate(sharedPart)) {
    zip.read(*idx, sharedPart, aParsing, [&](bool aAgain) {
      if (aAgain) {
        book->strings.clear();
        shared.clear();
        sharedMeter.release();
      }
      return SharedStringsHandler(*book, shared, sharedMeter);
    });
    sharedMeter.flush();
  }

  // The worksheets in workbook order; a sheet whose part is missing stays in the list as the
  // error it gives, so that errors come in the same order however the sheets are read.
  struct SheetJob {
    std::string name;
    std::string part;
    zip_uint64_t index = 0;
    // What the sheets before this one inflate at most, by the sizes the package gives (which
    // no part may exceed): each sheet is held to the workbook's limit as if they had been read
    // before it.
    std::uint64_t inflatedBefore = 0;
    std::uint64_t sizeBound = 0;  // the most the part inflates to
    std::string error;
  };
  std::vector<SheetJob> jobs;
  std::uint64_t inflatedBefore = zip.inflated();
  for (const auto& entry : workbook.sheets) {
    const auto rel = rels.rels.find(entry.relId);
    const std::string missing = "sheet '" + entry.name + "' has no part in the package";
    if (rel == rels.rels.end()) {
      jobs.push_back({entry.name, {}, 0, 0, 0, missing});
      break;  // nothing after this error is read
    }
    // Chart sheets, dialog sheets and macro sheets are not worksheets.
    if (!endsWith(rel->second.type, kWorksheetRel)) continue;
    const auto idx = zip.locate(rel->second.target);
    if (!idx) {
      jobs.push_back({entry.name, {}, 0, 0, 0, missing});
      break;
    }
    const std::uint64_t bound = zip.sizeBound(*idx);
    jobs.push_back({entry.name, rel->second.target, *idx, inflatedBefore, bound, ""});
    inflatedBefore += bound;
  }

  // The sheets are inflated and parsed side by side and join the workbook in order. They share
  // the package opened above, so its directory is read once however many sheets it lists; only
  // a sheet too large to inflate in one go, which is inflated chunk by chunk while it is
  // parsed, gets a package reader of its own, so that its inflating runs beside the others'.
  struct ReadSheet {
    SheetData sheet;
    SheetTexts texts;
  };
  std::vector<ReadSheet> read;
  read.reserve(jobs.size());
  const auto readSheet = [&](const SheetJob& job) {
    if (!job.error.empty()) throw FormatError(job.error);
    const std::uint32_t rowLimit = aLimit ? aLimit(job.name) : kMaxRows;
    // A look at the head of a sheet inflates no more of it than it reads.
    const bool wholeSheet = rowLimit >= kMaxRows;
    ReadSheet result;
    try {
      std::optional<ZipPackage> own;
      if (wholeSheet && job.sizeBound > kWholePartBytes) own.emplace(aBytes);
      ZipPackage& package = own ? *own : zip;
      std::uint64_t inflated = job.inflatedBefore;
      // Room for as many cells as the part can hold (a cell with a value takes at least
      // 15 bytes) and the budget allows, so that the cells are never copied to a larger
      // block on the way: pages that stay empty are never touched.
      const std::size_t reserved =
          wholeSheet ? static_cast<std::size_t>(std::min<std::uint64_t>(
                           package.declaredSize(job.index) / 15, budget.limit() / sizeof(Cell)))
                     : 0;
      package.read(
          job.index, job.part, aParsing,
          [&](bool aAgain) {
            if (aAgain) {
              result.sheet.meter.release();
              result.texts.meter.release();
              result = ReadSheet();
            }
            result.sheet.meter.attach(&budget);
            result.texts.meter.attach(&budget);
            result.sheet.name = job.name;
            result.sheet.cells.reserve(reserved);
            return SheetHandler(*book, result.sheet, result.texts, shared, rowLimit);
          },
          wholeSheet, inflated);
    } catch (const FormatError& e) {
      throw FormatError("sheet '" + job.name + "': " + e.what());
    }
    result.sheet.finish();
    return result;
  };
  // Neighbouring sheets are read as one piece of work until they inflate to kSheetBytesPerTask:
  // a piece per sheet costs more in handing over than it gains on sheets that hold next to
  // nothing (thousands of empty sheets), whatever the number of cores.
  std::vector<std::size_t> pieceStart;
  std::uint64_t pieceBytes = kSheetBytesPerTask;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (pieceBytes >= kSheetBytesPerTask) {
      pieceStart.push_back(i);
      pieceBytes = 0;
    }
    pieceBytes += jobs[i].sizeBound;
  }
  pieceStart.push_back(jobs.size());
  const std::size_t pieces = pieceStart.size() - 1;
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(conversionThreads(), pieces));
  runOrdered<std::vector<ReadSheet>>(
      pieces, threads, 2 * static_cast<std::size_t>(threads),
      [&](std::size_t aPiece) {
        std::vector<ReadSheet> sheets;
        sheets.reserve(pieceStart[aPiece + 1] - pieceStart[aPiece]);
        for (std::size_t i = pieceStart[aPiece]; i < pieceStart[aPiece + 1]; ++i) {
          sheets.push_back(readSheet(jobs[i]));
        }
        return sheets;
      },
      [&](std::size_t, std::vector<ReadSheet> aSheets) {
        for (ReadSheet& sheet : aSheets) read.push_back(std::move(sheet));
        return true;
      });
  for (ReadSheet& r : read) {
    adoptSheetTexts(*book, r.sheet, std::move(r.texts));
    book->sheets.push_back(std::move(r.sheet));
  }
  return book;
}

}  // namespace kvt::excel
