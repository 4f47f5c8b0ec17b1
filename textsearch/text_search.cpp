#include "textsearch/text_search.h"

#include <algorithm>
#include <cstring>

#include "core/base/numbers.h"
#include "core/platform/binary_file.h"
#include "core/platform/dos_names.h"

namespace textsearch {
namespace {

constexpr size_t npos = std::string_view::npos;
// The file is read in runs much longer than a block; where the text is found is
// then placed in the block that would have found it, so the caller sees the same.
constexpr size_t kRunSize = 256 * 1024;

// Each CR (or VT) and the character after it become one blank.
std::string JoinLineBreaks(std::string_view text, char mark) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == mark) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The offset of the first match of `upperText` in the file, or npos.
size_t FirstMatch(const platform::BinaryFile& file, uint64_t length, std::string_view upperText) {
  const size_t L = upperText.size();
  std::string run(kRunSize, '\0');
  for (uint64_t at = 0; at + L <= length;) {
    const size_t got = file.ReadAt(at, run.data(), run.size());
    if (got < L) break;
    core::UpperInPlace(run.data(), got);
    if (const void* hit = ::memmem(run.data(), got, upperText.data(), L)) {
      return size_t(at) + size_t(static_cast<const char*>(hit) - run.data());
    }
    if (at + got >= length) break;
    at += got - (L - 1);  // the next run holds every text that began in this one's tail
  }
  return npos;
}

}  // namespace

std::string MatchContext(std::string_view block, size_t p, size_t length) {
  const size_t from = p > 20 ? p - 20 : 0;
  std::string context = JoinLineBreaks(JoinLineBreaks(block.substr(from, length + 160), '\r'), '\v');
  // A context with no blank at all is shown as it is.
  if (const size_t blank = context.find(' '); blank != npos) context.erase(0, blank);
  return core::LeftTrim(context);
}

// The block that finds the first match m is the first whose end reaches past it:
// blocks start at j * (4096 - L) and end 4096 later or at the file's end.
std::optional<std::string> ScanFile(const platform::BinaryFile& file, std::string_view upperText) {
  const size_t L = upperText.size();
  const uint64_t length = file.Length();
  if (L == 0 || L >= kBlockSize || length < L) return std::nullopt;
  const size_t m = FirstMatch(file, length, upperText);
  if (m == npos) return std::nullopt;
  const size_t step = kBlockSize - L;
  const size_t j = m + L <= kBlockSize ? 0 : (m + L - kBlockSize + step - 1) / step;
  const size_t start = j * step;
  std::string block(kBlockSize, '\0');
  block.resize(file.ReadAt(start, block.data(), block.size()));
  return MatchContext(block, m - start, L);
}

SearchCounts SearchDirectories(const platform::DosFiles& files, std::string_view base, int directories,
                               std::string_view upperText, const SearchSteps& steps) {
  SearchCounts counts;
  auto stop = [&] {
    if (steps.stop && steps.stop()) counts.stopped = true;
    return counts.stopped;
  };
  for (int k = 1; k <= directories; ++k) {
    const std::string directory = std::string(base) + core::Bare(k);
    const std::string pattern = directory + "\\*.*";
    // Files are opened from the pattern's directory, in upper case.
    const std::string openFrom = core::Upper(pattern.substr(0, pattern.find_last_of("\\:") + 1));
    // Every name of the directory is searched, and the directory is announced once
    // with all of them.
    const std::vector<std::string> all = files.MatchFiles(pattern, platform::kFileSearchMask, size_t(-1));
    counts.searched += long(all.size());
    if (steps.listed) steps.listed();
    if (stop()) return counts;
    if (steps.listing) steps.listing(directory, all.size());
    for (const std::string& name : all) {
      if (steps.beforeFile) steps.beforeFile();
      if (stop()) return counts;
      const platform::BinaryFile file(files, openFrom + name);
      const std::optional<std::string> context = ScanFile(file, upperText);
      if (!context) continue;
      ++counts.matched;
      if (steps.found) steps.found(name, *context);
      if (stop()) return counts;
    }
  }
  return counts;
}

}  // namespace textsearch
