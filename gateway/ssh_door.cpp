#include "gateway/ssh_door.h"

#include <libssh/libssh.h>
#include <libssh/server.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/platform/cp437_text.h"
#include "core/platform/dos_files.h"
#include "core/platform/host_def.h"
#include "gateway/board_link.h"
#include "gateway/user_logon.h"

// The message interface of libssh is marked deprecated in favour of callbacks; it is
// the plain way to answer one caller in a process of its own.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace gateway {
namespace {

// A terminal type, and a locale from the client's environment that says UTF-8: a
// type the board would not take for UTF-8 says so itself.
std::string TypeForBoard(std::string type, bool localeUtf8) {
  if (type.empty()) type = "UNKNOWN";
  if (localeUtf8 && !platform::IsUtf8TerminalType(type)) type += "-utf8";
  return type;
}

bool SaysUtf8(const char* value) {
  if (!value) return false;
  std::string v;
  for (const char* p = value; *p; ++p) v += char(std::tolower(static_cast<unsigned char>(*p)));
  return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
}

struct SessionGuard {
  ssh_session session = nullptr;
  ssh_bind bind = nullptr;
  ~SessionGuard() {
    if (session) {
      ssh_disconnect(session);
      ssh_free(session);
    }
    if (bind) ssh_bind_free(bind);
  }
};

// Who the caller is by SSH, under the sysop's SSH USER LOGON.
struct SshUser {
  bool checkUsers = false;  // the setting is on
  std::unique_ptr<LogonAnswers> answers;  // set once a record's name and password came
};

// An SSH authentication request: true when the caller is let in. With the setting
// off anyone is; with it on, a name of a USER.DAT record needs that record's
// password, and any other name goes on to the board's logon.
bool Authenticate(ssh_message msg, int method, SshUser& who) {
  if (method != SSH_AUTH_METHOD_NONE && method != SSH_AUTH_METHOD_PASSWORD && method != SSH_AUTH_METHOD_INTERACTIVE)
    return false;
  if (!who.checkUsers) return true;
  const char* user = ssh_message_auth_user(msg);
  const BoardName name = NameFromSshUser(user ? user : "");
  const platform::DosFiles files(std::filesystem::current_path());
  if (method != SSH_AUTH_METHOD_PASSWORD) return CheckUser(files, name, "") == UserCheck::kNoRecord;
  const char* password = ssh_message_auth_password(msg);
  const std::string typed = password ? password : "";
  switch (CheckUser(files, name, typed)) {
    case UserCheck::kNoRecord: return true;
    case UserCheck::kWrongPassword: return false;
    case UserCheck::kRight: break;
  }
  who.answers = std::make_unique<LogonAnswers>(name, typed);
  return true;
}

// What the client asked for up to its shell; false when it went before.
bool AwaitShell(ssh_session session, ssh_channel& channel, Terminal& terminal, bool& localeUtf8, SshUser& who) {
  bool authenticated = false;
  for (int messages = 0; messages < 200; ++messages) {
    ssh_message msg = ssh_message_get(session);
    if (!msg) return false;
    const int type = ssh_message_type(msg);
    const int subtype = ssh_message_subtype(msg);
    bool answered = false;
    if (type == SSH_REQUEST_AUTH && !authenticated) {
      if (Authenticate(msg, subtype, who)) {
        ssh_message_auth_reply_success(msg, 0);
        authenticated = true;
        answered = true;
      } else {
        // Only a password lets a board user in under the setting.
        ssh_message_auth_set_methods(msg, who.checkUsers ? SSH_AUTH_METHOD_PASSWORD
                                                         : SSH_AUTH_METHOD_NONE | SSH_AUTH_METHOD_PASSWORD);
      }
    } else if (authenticated && type == SSH_REQUEST_CHANNEL_OPEN && subtype == SSH_CHANNEL_SESSION && !channel) {
      channel = ssh_message_channel_request_open_reply_accept(msg);
      answered = channel != nullptr;
    } else if (channel && type == SSH_REQUEST_CHANNEL) {
      if (subtype == SSH_CHANNEL_REQUEST_PTY) {
        if (const char* term = ssh_message_channel_request_pty_term(msg)) terminal.type = std::string(term).substr(0, 40);
        terminal.columns = ssh_message_channel_request_pty_width(msg);
        terminal.rows = ssh_message_channel_request_pty_height(msg);
        ssh_message_channel_request_reply_success(msg);
        answered = true;
      } else if (subtype == SSH_CHANNEL_REQUEST_ENV) {
        const char* name = ssh_message_channel_request_env_name(msg);
        const char* value = ssh_message_channel_request_env_value(msg);
        if (name && (!std::strcmp(name, "LANG") || !std::strcmp(name, "LC_ALL") || !std::strcmp(name, "LC_CTYPE")))
          localeUtf8 = localeUtf8 || SaysUtf8(value);
        ssh_message_channel_request_reply_success(msg);
        answered = true;
      } else if (subtype == SSH_CHANNEL_REQUEST_SHELL) {
        ssh_message_channel_request_reply_success(msg);
        ssh_message_free(msg);
        return true;
      }
    }
    if (!answered) ssh_message_reply_default(msg);
    ssh_message_free(msg);
  }
  return false;
}

// The caller's bytes to the board and the board's to the caller, until either ends.
void Relay(ssh_session session, ssh_channel channel, BoardLink& board, LogonAnswers* answers) {
  std::string toCaller;
  char buf[16384];
  for (;;) {
    if (!ssh_channel_is_open(channel) || ssh_channel_is_eof(channel)) return;
    pollfd p[2] = {{ssh_get_fd(session), POLLIN, 0}, {board.fd(), POLLIN, 0}};
    if (!board.toBoard.empty()) p[1].events |= POLLOUT;
    // A short wait: libssh may hold bytes it read with the last packet.
    if (poll(p, 2, 50) < 0 && errno != EINTR) return;
    for (;;) {
      const int n = ssh_channel_read_nonblocking(channel, buf, sizeof buf, 0);
      if (n == SSH_ERROR) return;
      if (n <= 0) break;
      board.FromCaller(std::string_view(buf, size_t(n)));
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::string raw;
      const bool open = ReadSome(board.fd(), raw);
      board.FromBoard(raw, toCaller);
      if (answers && !answers->done()) {
        std::string typed = answers->Watch(toCaller);
        board.FromCaller(typed);
        explicit_bzero(typed.data(), typed.size());
      }
      if (!toCaller.empty()) {
        // The channel's window holds the board to the caller's pace.
        if (ssh_channel_write(channel, toCaller.data(), uint32_t(toCaller.size())) == SSH_ERROR) return;
        toCaller.clear();
      }
      if (!open) return;
    }
    if (!WriteSome(board.fd(), board.toBoard)) return;
  }
}

}  // namespace

void EnsureHostKey(const std::filesystem::path& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0600) != 0)
      throw std::runtime_error("SSH host key " + path.string() + " is readable by others and cannot be changed");
    return;
  }
  ssh_key key = nullptr;
  if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK)
    throw std::runtime_error("an SSH host key cannot be made");
  // Written under another name with no rights for others, then put in place whole.
  const std::filesystem::path part = path.string() + ".new";
  const mode_t old = umask(077);
  unlink(part.c_str());
  const int rc = ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, part.c_str());
  umask(old);
  ssh_key_free(key);
  if (rc != SSH_OK || chmod(part.c_str(), 0600) != 0 || rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    throw std::runtime_error("the SSH host key cannot be written to " + path.string());
  }
}

void ServeSshCaller(int fd, const std::filesystem::path& hostKey, const BoardOpener& openBoard) {
  // The whole handshake, to the shell, within its bound; the default action of the
  // alarm ends this process and so this connection only.
  alarm(kHandshakeSeconds);
  SessionGuard g;
  g.bind = ssh_bind_new();
  g.session = ssh_new();
  if (!g.bind || !g.session) return;
  if (ssh_bind_options_set(g.bind, SSH_BIND_OPTIONS_HOSTKEY, hostKey.c_str()) != SSH_OK) return;
  if (ssh_bind_accept_fd(g.bind, g.session, fd) != SSH_OK) return;
  if (ssh_handle_key_exchange(g.session) != SSH_OK) return;
  ssh_set_auth_methods(g.session, SSH_AUTH_METHOD_NONE | SSH_AUTH_METHOD_PASSWORD);
  ssh_channel channel = nullptr;
  Terminal terminal;
  bool localeUtf8 = false;
  SshUser who;
  who.checkUsers = platform::LoadHostDef(std::filesystem::path("HOST.DEF")).sshUserLogon;
  if (!AwaitShell(g.session, channel, terminal, localeUtf8, who)) return;
  alarm(0);
  terminal.type = TypeForBoard(terminal.type, localeUtf8);
  const int boardFd = openBoard();
  if (boardFd < 0) {
    const char text[] = "The board cannot be reached. Please call again later.\r\n";
    ssh_channel_write(channel, text, sizeof text - 1);
  } else {
    BoardLink board(boardFd, terminal);
    Relay(g.session, channel, board, who.answers.get());
  }
  ssh_channel_send_eof(channel);
  ssh_channel_close(channel);
  ssh_channel_free(channel);
}

}  // namespace gateway
