// The transfer protocols a caller chooses from (one digit, 0 to cancel), the DOS
// command line of each for sending and receiving, and the program-map key under
// which HOST.DEF names the host program that does the work.
#pragma once

#include <string>
#include <string_view>

namespace files {

inline constexpr int kProtocolCount = 9;
// Protocols 8 and 9 send a batch list.
inline constexpr int kFirstBatchProtocol = 8;

struct TransferProtocol {
  const char* menuText;
  const char* sendKey;     // program-map key of the send command
  const char* receiveKey;  // and of the receive command
};

// Rows 1..9, and row 0 ("None - Cancel - Abort").
const TransferProtocol& Protocol(int number);

// The pieces of a command line.
struct CommandParts {
  std::string file;       // F: the file to send, or "@" and the batch list
  std::string directory;  // D: the upload directory
  std::string name;       // N: the upload's name
  std::string receiveInto;  // the folder the receiver runs in (the upload's own)
  int port = 0;           // P (and L = "COM" P)
  std::string speed;      // B
};

// The DOS command line of row `number` as the board writes it.
std::string SendCommand(int number, const CommandParts& p);
std::string ReceiveCommand(int number, const CommandParts& p);

}  // namespace files
