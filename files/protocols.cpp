/*
 * Looks up a transfer protocol by number and builds the DOS command line that sends or receives
 * with it. The table and both switches share nothing but the numbering, so position 4 in the table
 * and case 4 in each switch have to stand for the same protocol. The pieces of a command are
 * joined exactly as the caller filled them in. Each function depends on its arguments alone and
 * starts no program.
 */
#include "files/protocols.h"

#include "core/base/numbers.h"

namespace files {
namespace {

const TransferProtocol kRows[kProtocolCount + 1] = {
    {"  None - Cancel - Abort.....< ", "", ""},
    {"  Imodem (QMXFER)...........< ", "QMXFER.COM -S -P I", "QMXFER.COM -R -P I"},
    {"  Windowed Xmodem (WXMODEM).< ", "WXMODEM.COM -S", "WXMODEM.COM -R"},
    {"  Kermit (PCKERMIT).........< ", "PCKERMIT.EXE -S", "PCKERMIT.EXE -R"},
    {"  Ymodem (1K Xmodem QMXFER).< ", "QMXFER.COM -S -P Y", "QMXFER.COM -R -P Y"},
    {"  Jmodem....................< ", "JMODEM S", "JMODEM R"},
    {"  Xmodem CHECKSUM (DSZ).....< ", "DSZ.COM SX", "DSZ.COM RX"},
    {"  Xmodem 1k CRC (DSZ).......< ", "DSZ.COM SX -K", "DSZ.COM RX -K"},
    {"  Ymodem (Batch DSZ)........< ", "DSZ.COM SB -K", "DSZ.COM RB -K"},
    {"  Zmodem (Batch DSZ)........< ", "DSZ.COM SZ", "DSZ.COM RZ"},
};

}  // namespace

const TransferProtocol& Protocol(int number) {
  // 0, -1 and 12 all land on row 0, whose two keys are empty, so the index stays inside the table.
  return kRows[number >= 1 && number <= kProtocolCount ? number : 0];
}

std::string SendCommand(int number, const CommandParts& c) {
  // Port 2 gives P as "2" and L as "COM2". F and B are references into c, not copies.
  const std::string P = core::Bare(c.port), L = "COM" + P, &F = c.file, &B = c.speed;
  const std::string dsz = "DSZ.COM port " + P + " handshake both ";
  switch (number) {
    case 1: return "QMXFER.COM -s -f " + F + " -l " + L + " -c -b " + B + " -p I " + "NEWFILES";
    case 2: return "WXMODEM.COM -s -f " + F + " -l " + L + " -c -b " + B + " -p W " + "NEWFILES";
    case 3: return "PCKERMIT.EXE -s " + F + " -l " + L + " -c -b " + B + " -p n -m 31 " + "NEWFILES";
    case 4: return "QMXFER.COM -s -f " + F + " -l " + L + " -c -b " + B + " -p Y -n " + "NEWFILES";
    case 5: return "JMODEM S" + P + " " + F;
    case 6: return dsz + "sx " + F;
    case 7: return dsz + "sx -k " + F;
    case 8: return dsz + "sb -k " + F;
    case 9: return dsz + "sz " + F;
    default: return "";
  }
}

std::string ReceiveCommand(int number, const CommandParts& c) {
  // Directory and name are joined with nothing between them, so the directory has to end in its
  // own backslash.
  const std::string P = core::Bare(c.port), L = "COM" + P, DN = c.directory + c.name, &B = c.speed;
  const std::string dsz = "DSZ.COM port " + P + " handshake both pR1 ";
  switch (number) {
    case 1: return "QMXFER.COM -r -f " + DN + " -l " + L + " -c -b " + B + " -p I -n " + "NEWFILES";
    case 2: return "WXMODEM.COM -r -f " + DN + " -l " + L + " -c -b " + B + " -p W -n " + "NEWFILES";
    case 3: return "PCKERMIT.EXE -r -a " + DN + " -l " + L + " -c -b " + B + " -p n -m 31 " + "NEWFILES";
    case 4: return "QMXFER.COM -r -f " + DN + " -l " + L + " -c -b " + B + " -p Y -n " + "NEWFILES";
    case 5: return "JMODEM R" + P + " " + DN;
    case 6: return dsz + "rx " + DN;
    case 7: return dsz + "rx -k " + DN;
    // A batch sender supplies the file names itself, so cases 8 and 9 give the receiver only the
    // directory.
    case 8: return dsz + "rb -k " + c.directory;
    case 9: return dsz + "rz " + c.directory;
    default: return "";
  }
}

}  // namespace files
