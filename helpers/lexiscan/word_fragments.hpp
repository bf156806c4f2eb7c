// Fragments of texture that the recognizer reads as words or letters of a line: hatching beside
// a word read as "ww", dots read as "°" or "~", a stroke read as "|". Pure logic over the
// words and symbols that the recognizer gives.
#pragma once

#include <string>
#include <vector>

#include "records/ocr_records.hpp"

namespace pw::helpers {

struct ReadSymbol {
  std::string text;
  float confidence = 0;  // 0 to 1
  BBox box;
};

struct ReadWord {
  std::string text;
  float confidence = 0;  // 0 to 1
  BBox box;
  std::vector<ReadSymbol> symbols;
};

struct KeptWords {
  std::string text;      // the kept words, one space apart
  bool changed = false;  // something was left out
  float confidence = 0;  // the mean of the kept words'
  BBox box;              // the kept words' bounds, of whole words
};

// The words of one line without its fragments: a word much smaller than the line's letters,
// or one of symbols alone or of a letter or two that the recognizer is much less sure of than
// of the line's other words (a line of one word is judged whole by the reader); and within a
// word, a mark between two letters that no word has there ("we,walk") becomes a word break, and
// marks glued to its ends that are no punctuation ("lamp*") are left out.
// Words of Chinese or Japanese are kept as read.
KeptWords without_fragments(const std::vector<ReadWord>& words);

}  // namespace pw::helpers
