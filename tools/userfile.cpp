// userfile: the sysop's look into USER.DAT from the shell.
//
//   userfile DIR list                    one line per record: number, name, level
//   userfile DIR show N                  every field of record N by its name
//   userfile DIR set N FIELD VALUE       one field of record N, by its name
//
// DIR is the board's folder (where USER.DAT lives). A password is never printed;
// a value longer than its field is refused rather than cut.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/base/board_error.h"
#include "core/base/numbers.h"
#include "core/platform/dos_files.h"
#include "core/user_record.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: userfile DIR list\n"
               "       userfile DIR show N\n"
               "       userfile DIR set N FIELD VALUE\n");
  return 2;
}

const core::FixedField* FieldNamed(std::string_view name) {
  for (const core::FixedField& f : core::UserRecord::kFields)
    if (core::Upper(f.name) == core::Upper(name)) return &f;
  return nullptr;
}

std::string Shown(const core::UserRecord& r, const core::FixedField& f) {
  if (f.name == core::UserRecord::kPassword.name) return core::RightTrim(r.Text(f)).empty() ? "(none)" : "(set)";
  return r.Text(f);
}

// The record number N of the file, or 0 when there is none such.
long RecordNumber(const core::UserFile& users, const char* text) {
  const long n = long(core::ValInt(text));
  return n >= 1 && n <= users.RecordCount() ? n : 0;
}

int Run(int argc, char** argv) {
  if (argc < 3) return Usage();
  platform::DosFiles files(argv[1]);
  if (!files.IsFile("USER.DAT")) {
    std::fprintf(stderr, "userfile: no USER.DAT in %s\n", argv[1]);
    return 1;
  }
  core::UserFile users(files);
  const std::string command = argv[2];
  if (command == "list" && argc == 3) {
    for (long n = 1; n <= users.RecordCount(); ++n) {
      const core::UserRecord r = users.Read(n);
      std::printf("%5ld  %s %s  level %s\n", n, core::RightTrim(r.firstName()).c_str(),
                  core::RightTrim(r.lastName()).c_str(), r.Text(core::UserRecord::kAccessLevel).c_str());
    }
    return 0;
  }
  if (command == "show" && argc == 4) {
    const long n = RecordNumber(users, argv[3]);
    if (n == 0) {
      std::fprintf(stderr, "userfile: no record %s\n", argv[3]);
      return 1;
    }
    const core::UserRecord r = users.Read(n);
    for (const core::FixedField& f : core::UserRecord::kFields)
      std::printf("%-18s '%s'\n", std::string(f.name).c_str(), Shown(r, f).c_str());
    return 0;
  }
  if (command == "set" && argc == 6) {
    const long n = RecordNumber(users, argv[3]);
    const core::FixedField* f = FieldNamed(argv[4]);
    const std::string value = argv[5];
    if (n == 0 || !f) {
      std::fprintf(stderr, "userfile: %s\n", n == 0 ? "no such record" : "no such field");
      return 1;
    }
    if (value.size() > f->length) {
      std::fprintf(stderr, "userfile: %s holds %zu characters\n", std::string(f->name).c_str(), f->length);
      return 1;
    }
    users.Update(n, [&](core::UserRecord& r) { r.Set(*f, value); });
    std::printf("record %ld: %s = '%s'\n", n, std::string(f->name).c_str(),
                Shown(users.Read(n), *f).c_str());
    return 0;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const core::BoardError& e) {
    std::fprintf(stderr, "userfile: error %d: %s\n", e.code(), e.what());
    return 1;
  }
}
