// scripture_build: writes a translation's index and text files from a verse list.
//
//   scripture_build [--code KJV] [--names FILE] [--split-before BOOK,...] LIST OUTDIR
//
// LIST holds one verse a line ("Ge1:1 In the beginning ..."), "-" for standard
// input. The names file holds the 66 book names callers type, one a line; without it
// the KJV names are used. --split-before starts a new text file at each book number.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "scripture/scripture_builder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: scripture_build [--code KJV] [--names FILE] [--split-before BOOK,...] "
               "LIST OUTDIR\n");
  return 2;
}

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::string code = "KJV";
  std::string namesFile;
  std::vector<int> splitBefore;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--code" || arg == "--names" || arg == "--split-before") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--code") {
        code = core::Upper(value);
      } else if (arg == "--names") {
        namesFile = value;
      } else {
        std::istringstream items(value);
        for (std::string item; std::getline(items, item, ',');) {
          int book = static_cast<int>(core::ValInt(item));
          if (book < 2 || book > 66) return Usage();
          splitBefore.push_back(book);
        }
      }
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || code.size() != 3) return Usage();

  try {
    std::string list;
    if (positional[0] == "-") {
      list = ReadAll(std::cin);
    } else {
      std::ifstream in(positional[0], std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + positional[0]);
      list = ReadAll(in);
    }
    std::vector<std::string> names;
    if (namesFile.empty()) {
      for (auto n : scripture::KjvBookNames()) names.emplace_back(n);
    } else {
      std::ifstream in(namesFile);
      if (!in) throw std::runtime_error("cannot read " + namesFile);
      for (std::string line; std::getline(in, line);) {
        line = core::Trim(line.substr(0, line.find('\r')));
        if (!line.empty()) names.push_back(line);
      }
    }
    auto books = scripture::ParseVerseList(list);
    auto built = scripture::BuildTranslation(books, names, splitBefore);
    platform::DosFiles out(positional[1]);
    scripture::WriteTranslation(built, out, "", code);
    std::printf("%s: %zu books, %zu text file(s)\n", code.c_str(), books.size(),
                built.textFiles.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scripture_build: %s\n", e.what());
    return 1;
  }
  return 0;
}
