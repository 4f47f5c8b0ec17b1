#include "core/handover.h"

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/board_lines.h"
#include "core/platform/dos_files.h"
#include "core/platform/local_console.h"
#include "core/platform/handover_exec.h"
#include "core/platform/dos_programs.h"
#include "core/supervision.h"

namespace core {
namespace {

void PutLength(std::string& out, size_t n) {
  for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
}

size_t GetLength(std::string_view in) {
  size_t n = 0;
  for (int i = 0; i < 4; ++i) n |= size_t(static_cast<unsigned char>(in[size_t(i)])) << (8 * i);
  return n;
}

// A field of the extension: a 32-bit length and its bytes.
std::string_view TakeField(std::string_view& rest, const char* what) {
  if (rest.size() < 4 || GetLength(rest) > rest.size() - 4)
    throw BoardError(kInternalError, std::string("session block: ") + what + " cut short");
  size_t n = GetLength(rest);
  std::string_view field = rest.substr(4, n);
  rest.remove_prefix(4 + n);
  return field;
}

// Where the call goes when `file` could not be started: the main menu, then the
// goodbye module, then a fresh entry program; each step only further down.
std::optional<HandOverTarget> Fallback(const HandOverTarget& failed) {
  std::string name = Upper(failed.file);
  if (name == kEntryProgram || name == "WICK.COM" || name == "WICK.EXE") return std::nullopt;
  if (name == kGoodbyeModule) return HandOverTarget{std::string(kEntryProgram), false, failed.line};
  if (name == kMainMenuModule) return HandOverTarget{std::string(kGoodbyeModule), true, failed.line};
  return HandOverTarget{std::string(kMainMenuModule), true, failed.line};
}

}  // namespace

std::string SaveHandOverBlock(Module& m) {
  std::string extension;
  PutLength(extension, m.callerTypeAhead.size());
  extension += m.callerTypeAhead.view();
  std::string screen = m.console.SaveScreen();
  PutLength(extension, screen.size());
  extension += screen;
  // Whether the caller's last key was a carriage return whose line feed may follow.
  PutLength(extension, 1);
  extension += m.callerTypeAhead.afterReturn ? '1' : '0';
  if (m.lines.saveLines) extension += m.lines.saveLines(m);
  return SerializeSessionBlock(m.s, extension);
}

void RestoreHandOverBlock(Module& m, std::string_view block) {
  std::string extension;
  m.s = ParseSessionBlock(block, &extension);
  m.callerTypeAhead.clear();
  if (extension.empty()) return;  // a program of the sysop's own may add nothing
  std::string_view rest = extension;
  std::string_view typeAhead = TakeField(rest, "type-ahead");
  std::string_view screen = TakeField(rest, "local screen");
  std::string_view afterReturn = TakeField(rest, "key state");
  m.callerTypeAhead = typeAhead;
  m.callerTypeAhead.afterReturn = afterReturn == "1";
  m.console.RestoreScreen(screen);
  if (m.lines.restoreLines) m.lines.restoreLines(m, rest);
}

ExecFunction RealExec(Module& m) { return platform::RealExec(m.console); }

std::optional<platform::HostProgram> FindModuleFile(Module& m, std::string_view file) {
  std::vector<std::string> names{std::string(file)};
  if (Upper(file) == kEntryProgram) {
    names.push_back("WICK.COM");
    names.push_back("WICK.EXE");
  }
  return platform::FindProgramFile(m.files, names);
}

void PerformHandOver(Module& m, HandOverTarget target, const ExecFunction& exec) {
  for (;;) {
    int code = kFileNotFound;
    const std::string errorText = m.errorText;
    if (auto program = FindModuleFile(m, target.file)) {
      try {
        std::optional<std::string> block;
        std::vector<std::string> args = m.programArgs;
        if (target.keepSession) {
          block = SaveHandOverBlock(m);
        } else if (std::string kept = SaveLinesForRestart(m); !kept.empty()) {
          args.push_back(std::move(kept));
        }
        code = exec(*program, block, args).errorCode;
        if (code == 0) return;
      } catch (const std::exception& e) {
        // The block did not reach the next program (a memory file that could not be
        // made or written): the call takes the way a missing module file takes.
        const auto* error = dynamic_cast<const BoardError*>(&e);
        code = error ? error->code() : kDeviceIoError;
        m.errorText += std::string(" (") + e.what() + ")";
      }
    }
    ModuleErrorHandler(m, code, target.line);
    m.errorText = errorText;
    std::optional<HandOverTarget> next = Fallback(target);
    if (!next) {
      m.console.PrintLine("Cannot start " + target.file + ": the board stops here.");
      return;
    }
    target = *next;
  }
}

}  // namespace core
