/*
 * Joins each browser's WebSocket to its own board connection inside one libwebsockets event loop.
 * OnSocket handles the browser's side and OnBoard the board's; they share a Caller, reached
 * through the session slot on one side and the opaque pointer on the other. Neither callback
 * writes to the other's connection: it leaves the bytes in a buffer and asks for a writable
 * callback there. The Caller lives until the WebSocket closes, so the board's side has to be
 * detached before it is deleted.
 */
#include "gateway/web_door.h"

#include <libwebsockets.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "gateway/board_link.h"

namespace gateway {
namespace {

// One caller: the WebSocket, the connection to the board, and what waits for each.
struct Caller {
  lws* socket = nullptr;  // the browser's
  // Null once the board's side has closed or been detached.
  lws* board = nullptr;   // the board's connection, adopted into the event loop
  // Stays null when the board could not be reached.
  std::unique_ptr<BoardLink> link;
  std::string toCaller;
  size_t frame = 0;        // bytes of the message arriving
  bool boardGone = false;  // say what is left, then close
};

// What OnSocket needs from ServeWeb. Both pointers are set before the event loop runs, and
// openBoard points at ServeWeb's own argument, which lasts as long as the loop.
struct Door {
  const BoardOpener* openBoard = nullptr;
  lws_vhost* vhost = nullptr;
};

Door& TheDoor() {
  static Door d;
  return d;
}

constexpr const char* kBoardProtocol = "board-line";

// Clears the opaque pointer first, because the close comes later from the event loop and OnBoard
// must not find a Caller that is deleted by then.
void CloseBoardSide(Caller* c) {
  if (c->board) {
    lws_set_opaque_user_data(c->board, nullptr);
    lws_set_timeout(c->board, PENDING_TIMEOUT_KILLED_BY_PARENT, LWS_TO_KILL_ASYNC);
    c->board = nullptr;
  }
}

int OnSocket(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  Caller** slot = static_cast<Caller**>(user);
  switch (reason) {
    case LWS_CALLBACK_ESTABLISHED: {
      auto* c = new Caller;
      *slot = c;
      c->socket = wsi;
      const int fd = (*TheDoor().openBoard)();
      if (fd < 0) {
        c->toCaller = "The board cannot be reached. Please call again later.\r\n";
        // With no link, the writable branch sends this one message and then closes.
        c->boardGone = true;
        lws_callback_on_writable(wsi);
        return 0;
      }
      c->link = std::make_unique<BoardLink>(fd, Terminal{"xterm", 80, 25});
      lws_adopt_desc_t desc{};
      desc.vh = TheDoor().vhost;
      desc.type = LWS_ADOPT_RAW_FILE_DESC;
      // The event loop closes the copy it is given; the link keeps its own.
      desc.fd.filefd = dup(fd);
      desc.vh_prot_name = kBoardProtocol;
      // This is how OnBoard finds the Caller.
      desc.opaque = c;
      c->board = lws_adopt_descriptor_vhost_via_info(&desc);
      if (!c->board) return -1;
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      Caller* c = *slot;
      if (!c) return -1;
      // One message may come in several pieces, so the limit is on their sum: 3000 bytes and then
      // 2000 make 5000, and the connection closes.
      if (lws_is_first_fragment(wsi)) c->frame = 0;
      c->frame += len;
      if (c->frame > kLargestFrame) return -1;
      if (c->link && !c->boardGone) {
        c->link->FromCaller(std::string_view(static_cast<const char*>(in), len));
        if (c->board) lws_callback_on_writable(c->board);
      }
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      Caller* c = *slot;
      if (!c) return -1;
      if (!c->toCaller.empty()) {
        // Sends one piece per callback: 10000 waiting bytes go out as 4096, 4096 and 1808. The
        // library writes its frame header into the LWS_PRE bytes before the payload, so the buffer
        // must have that room.
        const size_t n = std::min(c->toCaller.size(), size_t(4096));
        std::string buf(LWS_PRE + n, '\0');
        std::memcpy(buf.data() + LWS_PRE, c->toCaller.data(), n);
        if (lws_write(wsi, reinterpret_cast<unsigned char*>(buf.data()) + LWS_PRE, n, LWS_WRITE_BINARY) < int(n))
          return -1;
        c->toCaller.erase(0, n);
      }
      if (!c->toCaller.empty()) {
        lws_callback_on_writable(wsi);
      } else if (c->boardGone) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
      }
      return 0;
    }
    case LWS_CALLBACK_CLOSED: {
      Caller* c = *slot;
      *slot = nullptr;
      if (c) {
        CloseBoardSide(c);
        delete c;
      }
      return 0;
    }
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

int OnBoard(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* c = static_cast<Caller*>(lws_get_opaque_user_data(wsi));
  switch (reason) {
    case LWS_CALLBACK_RAW_RX_FILE: {
      if (!c || !c->link) return -1;
      std::string raw;
      const bool open = ReadSome(c->link->fd(), raw);
      c->link->FromBoard(raw, c->toCaller);
      if (!c->link->toBoard.empty()) lws_callback_on_writable(wsi);
      if (!open) {
        // The connection closes on the -1 below. Parting it from the Caller here leaves the close
        // callback nothing to touch, even if the Caller is gone by then.
        c->boardGone = true;
        c->board = nullptr;
        lws_set_opaque_user_data(wsi, nullptr);
      }
      lws_callback_on_writable(c->socket);
      return open ? 0 : -1;
    }
    case LWS_CALLBACK_RAW_WRITEABLE_FILE:
      if (!c || !c->link) return -1;
      if (!WriteSome(c->link->fd(), c->link->toBoard)) return -1;
      if (!c->link->toBoard.empty()) lws_callback_on_writable(wsi);
      return 0;
    // A failed WriteSome marks nothing itself; its -1 leads here, where the browser's side is told
    // to finish.
    case LWS_CALLBACK_RAW_CLOSE_FILE:
      if (c) {
        c->board = nullptr;
        c->boardGone = true;
        if (c->socket) lws_callback_on_writable(c->socket);
      }
      return 0;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

}  // namespace

int ServeWeb(const std::string& host, int port, const std::filesystem::path& pageDir, const BoardOpener& openBoard,
             const std::function<void(const std::string&)>& tell) {
  TheDoor().openBoard = &openBoard;
  lws_set_log_level(LLL_ERR, nullptr);
  static const lws_protocols protocols[] = {
      {"http", lws_callback_http_dummy, 0, 0, 0, nullptr, 0},
      {"board", OnSocket, sizeof(Caller*), kLargestFrame, 0, nullptr, 0},
      {kBoardProtocol, OnBoard, 0, 0, 0, nullptr, 0},
      {nullptr, nullptr, 0, 0, 0, nullptr, 0},
  };
  const std::string origin = std::filesystem::absolute(pageDir).string();
  lws_http_mount mount{};
  mount.mountpoint = "/";
  mount.mountpoint_len = 1;
  mount.origin = origin.c_str();
  mount.def = "index.html";
  mount.origin_protocol = LWSMPRO_FILE;
  lws_context_creation_info info{};
  // For port 0 the context is made without listening, and the vhost is then given port 0, so the
  // system picks a free port. The number passed to `tell` is read back from the vhost.
  info.port = port == 0 ? CONTEXT_PORT_NO_LISTEN_SERVER : port;
  info.iface = host.c_str();
  info.protocols = protocols;
  info.mounts = &mount;
  // Keeps the context from making a vhost itself, so a port that cannot be had shows up as a
  // failure of lws_create_vhost.
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  // With IPv6 on, the library listens on every address whatever `iface` names: an
  // IPv4 address given is kept to by leaving IPv6 out.
  if (host.find(':') == std::string::npos) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
  // A request (or a handshake) that does not come in whole is not waited for long.
  info.timeout_secs = 10;
  lws_context* context = lws_create_context(&info);
  if (!context) throw std::runtime_error("the web server cannot start");
  if (port == 0) info.port = 0;
  lws_vhost* vhost = lws_create_vhost(context, &info);
  if (!vhost) {
    lws_context_destroy(context);
    throw std::runtime_error(host + ":" + std::to_string(port) + " cannot be listened on");
  }
  TheDoor().vhost = vhost;
  tell("P" + std::to_string(lws_get_vhost_listen_port(vhost)));
  while (lws_service(context, 0) >= 0) {
  }
  lws_context_destroy(context);
  return 0;
}

}  // namespace gateway
