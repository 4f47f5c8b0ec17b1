// A program the board runs on a caller's line in the program-runner tests.
//   byte_mirror send-all   writes every byte value twice, then reads the same 512
//                          bytes back; exits 7 when they came back whole, 1 if not
//   byte_mirror text T     writes T and exits 0
//   byte_mirror read N     reads N bytes and writes them back as hex, exits 0
//   byte_mirror wait       sleeps until ended
//   byte_mirror bulk N [flush]
//                          writes N bytes (every value in turn) and exits at once;
//                          with "flush" first throws away what its terminal still
//                          holds, as a transfer program does when it ends
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool ReadAll(std::string& into, size_t n) {
  char buf[1024];
  while (into.size() < n) {
    ssize_t r = read(0, buf, std::min(sizeof buf, n - into.size()));
    if (r <= 0) return false;
    into.append(buf, size_t(r));
  }
  return true;
}

void WriteAll(std::string_view s) {
  while (!s.empty()) {
    ssize_t w = write(1, s.data(), s.size());
    if (w <= 0) return;
    s.remove_prefix(size_t(w));
  }
}

}  // namespace

int main(int argc, char** argv) {
  alarm(20);  // never outlives a test that went wrong
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "send-all") {
    std::string all;
    for (int round = 0; round < 2; ++round)
      for (int b = 0; b < 256; ++b) all += char(b);
    WriteAll(all);
    std::string back;
    if (!ReadAll(back, all.size())) return 1;
    return back == all ? 7 : 1;
  }
  if (mode == "text" && argc > 2) {
    WriteAll(argv[2]);
    return 0;
  }
  if (mode == "read" && argc > 2) {
    std::string got;
    ReadAll(got, size_t(std::stoul(argv[2])));
    std::string hex;
    char h[4];
    for (unsigned char c : got) {
      std::snprintf(h, sizeof h, "%02x", c);
      hex += h;
    }
    WriteAll(hex);
    return 0;
  }
  if (mode == "bulk" && argc > 2) {
    std::string bytes(std::stoul(argv[2]), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
    WriteAll(bytes);
    if (argc > 3) tcflush(1, TCIOFLUSH);
    return 0;
  }
  if (mode == "wait") {
    for (int i = 0; i < 19; ++i) sleep(1);
    return 0;
  }
  return 2;
}
