// A module program for tests and benchmarks of the hand-over between real programs.
//
// Started without a session block it is the first program of a call: it fills every
// slot, takes the caller's line from --line-fd=N and hands over to PROBE.OVL (or
// --target=FILE) in the board directory, its current directory. The programs after it
// run under RunModule and do what the first one asked for:
//   --keys     (default) wait for three keys typed ahead before the hand-over; the
//              next program reads them, answers "got:" and the keys, and writes its
//              block to PROBE.OUT (the first wrote its own to PROBE.IN);
//   --hops=K   K hand-overs in a row; each program measures the time from the exec
//              to its first line out and its resident memory, appended to HOPS.TXT;
//   --idle     the next program waits at a prompt for a key.
// --line-fd=own makes a socket pair of its own for the line (benchmarks).
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>

#include "core/console.h"
#include "core/handover.h"
#include "core/module.h"
#include "core/platform/clock.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/supervision.h"
#include "tests/support/fd_line.h"

namespace {

enum Mode { kKeys = 1, kHops = 2, kIdle = 3 };

int32_t& ModeSlot(core::SessionState& s) { return s.unusedCount(12); }
int32_t& HopsLeft(core::SessionState& s) { return s.unusedCount(11); }
std::string& StartSlot(core::SessionState& s) { return s.unusedInfo15(); }

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// Calls set(i, element) for elements 1 to 16 of one of the block's arrays.
template <class Slots, class Set>
void Elements1To16(Slots& slots, Set set) {
  for (int i = 1; auto& element : std::span(slots).subspan(1)) set(i++, element);
}

void FillEverySlot(core::SessionState& s) {
  Elements1To16(s.commandLevel, [](int i, int16_t& v) { v = int16_t(100 + i); });
  Elements1To16(s.systemText, [](int i, std::string& v) { v = "system text " + std::to_string(i); });
  Elements1To16(s.userValue, [](int i, int16_t& v) { v = int16_t(200 + i); });
  Elements1To16(s.userText, [](int i, std::string& v) { v = "user text " + std::to_string(i); });
  Elements1To16(s.userInfo, [](int i, std::string& v) { v = "info " + std::to_string(i); });
  Elements1To16(s.userCount, [](int i, int32_t& v) { v = 300000 + i; });
  Elements1To16(s.timeValue, [](int i, int32_t& v) { v = 400000 + i; });
  s.chatLineMinute = 1200;
  s.systemLong15 = -15;
  s.secondLineState = 2;
  s.uartData = 0x3F8;
  s.uartIer = 0x3F9;
  s.uartLcr = 0x3FB;
  s.uartMcr = 0x3FC;
  s.uartLsr = 0x3FD;
  s.uartMsr = 0x3FE;
  for (size_t t = 0; t < 6; ++t)
    for (size_t l = 0; l < 5; ++l) s.uartTable[t][l] = int16_t(0x100 * t + l);
  s.viewCallerSwitch() = 0;
  s.portNumber() = 1;
  s.macroMode() = 0;
  s.nullsDelay() = 0;
  s.sessionEndMinute() = 9999;  // never reached
}

// The first program of the call.
int FirstProgram(int lineFd, Mode mode, int hops, const std::string& target) {
  core::SessionState state;
  FillEverySlot(state);
  ModeSlot(state) = mode;
  HopsLeft(state) = hops;
  platform::DosFiles files(std::filesystem::current_path());
  platform::RealClock clock;
  platform::LocalConsole console;
  core::Module m(state, files, clock, console);
  m.info = core::ModuleInfo{"PROBE", "PROBE Error"};
  m.lines = core::InstalledLineHooks();
  m.programArgs = {"--headless"};
  testing_support::FdLine line(lineFd);
  m.callerLine = &line;
  if (mode == kKeys) {
    for (int i = 0; i < 100 && line.Available() < 3; ++i) line.Wait(0.05);
    core::CallerKeyWaiting(m);  // the keys are now read but not taken
  }
  StartSlot(state) = std::to_string(NowNs());
  if (mode == kKeys) WriteFile("PROBE.IN", core::SerializeSessionBlock(state));
  core::PerformHandOver(m, core::HandOverTarget{target}, core::RealExec(m));
  return 1;
}

void NextProgram(core::Module& m) {
  core::SessionState& s = m.s;
  switch (ModeSlot(s)) {
    case kHops: {
      core::Send(m, "hop");
      long long ns = NowNs() - std::stoll(StartSlot(s));
      std::ofstream("HOPS.TXT", std::ios::app) << ns << " " << ResidentKb() << "\n";
      if (--HopsLeft(s) <= 0) throw core::ProgramEnd{0};
      StartSlot(s) = std::to_string(NowNs());
      core::HandOver(m, "PROBE.OVL");
    }
    case kIdle:
      core::Prompt(m, "Waiting for your key:");
      core::GetKey(m);
      throw core::ProgramEnd{0};
    default: {
      std::string keys;
      for (int i = 0; i < 3; ++i) {
        core::GetKey(m);
        keys += m.key;
      }
      core::Send(m, "got:" + keys);
      WriteFile("PROBE.OUT", core::SerializeSessionBlock(s));
      throw core::ProgramEnd{0};
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing_support::InstallFdLineHooks();
  if (argc > 1 && std::string_view(argv[1]).rfind("--session-fd=", 0) == 0) {
    core::ModuleInfo info{"PROBE", "PROBE Error"};
    info.keepLineSpeed = true;  // so that the block comes out as it went in
    return core::RunModule(argc, argv, info, NextProgram);
  }
  int lineFd = -1, hops = 1;
  Mode mode = kKeys;
  std::string target = "PROBE.OVL";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--line-fd=own") {
      // A line of its own, whose caller (a child) reads and drops what is sent.
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
      pid_t caller = fork();
      if (caller < 0) return 2;
      if (caller == 0) {
        close(sv[1]);
        char buf[4096];
        while (read(sv[0], buf, sizeof buf) > 0) {
        }
        _exit(0);
      }
      close(sv[0]);
      lineFd = sv[1];
    } else if (a.rfind("--line-fd=", 0) == 0) {
      lineFd = std::stoi(a.substr(10));
    }
    if (a.rfind("--hops=", 0) == 0) mode = kHops, hops = std::stoi(a.substr(7));
    if (a == "--idle") mode = kIdle;
    if (a.rfind("--target=", 0) == 0) target = a.substr(9);
  }
  if (lineFd < 0) {
    std::cerr << "handover_probe: --line-fd=N is needed\n";
    return 2;
  }
  return FirstProgram(lineFd, mode, hops, target);
}
