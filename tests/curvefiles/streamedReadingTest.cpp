// SPDX-License-Identifier: GPL-3.0-or-later
// A curve file that a writer updates is read block by block, passing over the sections the
// writer replaces: the document is the one the whole file parsed and those sections deleted
// give, in every encoding, for every cut of the text into pieces.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include <random>
#include <string>
#include <vector>

#include "curvefiles/iniDocument.h"
#include "curvefiles/rawIniFile.h"
#include "curvefiles/textEncoding.h"
#include "model/exceptions.h"
#include "testSupport.h"

namespace kvt {
namespace {

const std::vector<std::string_view> kReplaced = {"curve", "positions"};

// The text form the document writes, with its encoding.
std::string textOf(const TIniDocument& aDocument) {
  std::string text = std::to_string(static_cast<int>(aDocument.getEncoding())) + "|";
  aDocument.writeText([&](std::string_view aBlock) { text.append(aBlock); }, 4096);
  return text;
}

std::string wholeParse(std::string aUtf8, TTextEncoding aEncoding) {
  TIniDocument document;
  document.setEncoding(aEncoding);
  document.parse(std::move(aUtf8), kReplaced);
  return textOf(document);
}

// Texts of the shapes writers and users leave: foreign sections around the replaced ones, a
// replaced section repeated, a header after blanks, a "[" inside a value, line ends of every
// kind, a last line without line end, comments and lines before the first header.
const std::vector<std::string> kTexts = {
    "[lab]\r\noperator=B. Meyer\r\n\r\n[curve]\r\npoint_count=2\r\nload_0=1\r\nload_1=2\r\n"
    "\r\n[indenter]\r\nindenter_ny=0.07\r\n",
    "; made by hand\n[curve]\nload_0=[1]\n  [not a header\n   [positions]  \nx=1\n[notes]\n"
    "text=a [b] c\n[curve]\nload_0=3\n[notes]\nmore=1\n[tail]\nlast",
    "stray line\r[a]\rk=v\r[curve]\rload_0=1\r[b]\rk2\r\r\n[CURVE]\nz=1\n[c]\n",
    "[curve]\nload_0=1\nload_1=2\n",
    "",
    "[only]\nkey = value with spaces \n",
};

TEST(StreamedReading, PiecesGiveTheDocumentOfTheWholeText) {
  std::mt19937 rng(5);
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    const std::string expected = wholeParse(text, TTextEncoding::utf8);
    for (std::size_t size = 1; size <= text.size() + 1; ++size) {
      SCOPED_TRACE(size);
      for (int round = 0; round < 3; ++round) {
        TIniDocument document;
        document.startPieces(kReplaced);
        std::size_t pos = 0;
        do {
          // Pieces of the given size, and of random sizes up to it.
          const std::size_t n = round == 0 ? size : 1 + rng() % size;
          const std::string_view piece = std::string_view(text).substr(pos, n);
          pos += piece.size();
          document.feedPiece(piece, pos >= text.size());
        } while (pos < text.size());
        ASSERT_EQ(textOf(document), expected);
      }
    }
  }
}

// The same file read by the writer and parsed whole, in every encoding; the files are larger
// than the reader's blocks, so lines, characters and the first byte that is no UTF-8 fall
// across block boundaries.
TEST(StreamedReading, FilesInEveryEncodingGiveTheDocumentOfTheWholeFile) {
  std::string body = "[lab]\r\noperator=J\xC3\xB6rg M\xC3\xBCller \xE2\x82\xAC\r\n[curve]\r\n";
  for (int i = 0; i < 120000; ++i) body += "load_" + std::to_string(i) + "=1.25\r\n";
  body += "[notes]\r\nn=\xC3\xA9t\xC3\xA9\r\n";
  std::string cp1252;
  encodeFromUtf8(body, TTextEncoding::windows1252, cp1252);
  // A file that is no UTF-8 only after its first blocks, with the evidence in the curve.
  std::string lateCp1252 = body.substr(0, body.size() - 20);
  std::string lateTail;
  encodeFromUtf8("[z]\r\nk=\xC3\xA9\r\n", TTextEncoding::windows1252, lateTail);
  lateCp1252 += lateTail;
  std::string utf16le;
  std::string utf16be;
  encodeFromUtf8(body, TTextEncoding::utf16LE, utf16le);
  encodeFromUtf8(body, TTextEncoding::utf16BE, utf16be);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"UTF-8", body},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + body},
      {"Windows-1252", cp1252},
      {"Windows-1252 from the end on", lateCp1252},
      {"UTF-16LE", "\xFF\xFE" + utf16le},
      {"UTF-16BE", "\xFE\xFF" + utf16be},
      {"UTF-16LE cut in a character", "\xFF\xFE" + utf16le + "A"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file("c.qvop");
    test::writeFile(file, c.bytes);
    // The file read whole and parsed passing over the sections, against the file read by the
    // writer, as the bytes each writes.
    std::string text = c.bytes;
    TIniDocument whole;
    whole.setEncoding(decodeToUtf8(text));
    whole.parse(std::move(text), kReplaced);
    std::string expected(byteOrderMark(whole.getEncoding()));
    whole.writeText(
        [&](std::string_view aBlock) { encodeFromUtf8(aBlock, whole.getEncoding(), expected); },
        4096);
    TUVOIniDiskFile streamed;
    streamed.createFileReplacing(file, kReplaced);
    streamed.setActiveSection("curve");
    EXPECT_FALSE(streamed.sectionExists());
    streamed.renameFile(dir.file("streamed.qvop"));
    streamed.write2Disk();
    EXPECT_EQ(test::readFile(dir.file("streamed.qvop")), expected);
    EXPECT_GT(expected.size(), 20u);
  }
}

// What blocks the update names what failed: a folder in the file's place is no file to write,
// a file that cannot be read is named as read.
TEST(StreamedReading, AFileThatCannotBeUpdatedNamesWhatFailed) {
  test::TempDir dir;
  const std::string folder = dir.file("folder.qvop");
  std::filesystem::create_directory(folder);
  struct Case {
    std::string file;
    std::string message;
  };
  std::vector<Case> cases = {{folder, "cannot write '" + folder + "': Is a directory"}};
#ifndef _WIN32  // no FIFOs on Windows
  const std::string fifo = dir.file("fifo.qvop");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "cannot read '" + fifo + "': not a regular file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TUVOIniDiskFile ini;
    try {
      ini.createFileReplacing(c.file, kReplaced);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kvt
