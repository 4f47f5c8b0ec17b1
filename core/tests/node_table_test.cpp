// NODES.DAT's record, byte by byte, and back.
#include "core/node_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each field in its columns, blank-padded and cut to its width, the blanks between
// them kept, CR LF at the end; read back without the padding.
TEST(NodeTable, RecordFieldsInTheirColumnsAndBack) {
  core::NodeEntry e;
  e.node = 12;
  e.onCall = true;
  e.caller = "JOHN DOE";
  e.module = "WMSGS.OVL";
  e.since = "12:34:56";
  const std::string r = core::NodeRecord(e);
  ASSERT_EQ(r.size(), core::kNodeRecordLength);
  EXPECT_EQ(r.substr(0, 6), "12  C ");
  EXPECT_EQ(r.substr(6, 32), "JOHN DOE" + std::string(24, ' '));
  EXPECT_EQ(r.substr(38, 13), "WMSGS.OVL    ");
  EXPECT_EQ(r.substr(51), "12:34:56" + std::string(19, ' ') + "\r\n");
  const core::NodeEntry back = core::ParseNodeRecord(r, 12);
  EXPECT_EQ(back.node, 12);
  EXPECT_TRUE(back.onCall);
  EXPECT_EQ(back.caller, "JOHN DOE");
  EXPECT_EQ(back.module, "WMSGS.OVL");
  EXPECT_EQ(back.since, "12:34:56");

  e.onCall = false;
  e.caller = std::string(40, 'X');  // cut at its field, the next field untouched
  const std::string waiting = core::NodeRecord(e);
  EXPECT_EQ(waiting[4], 'W');
  EXPECT_EQ(waiting.substr(6, 32), std::string(31, 'X') + " ");
  EXPECT_EQ(waiting.substr(38, 9), "WMSGS.OVL");
  EXPECT_FALSE(core::ParseNodeRecord(waiting, 12).onCall);
  // A short record (a file cut off) reads as far as it goes.
  const core::NodeEntry cut = core::ParseNodeRecord(r.substr(0, 20), 12);
  EXPECT_EQ(cut.caller, "JOHN DOE");
  EXPECT_EQ(cut.module, "");
}

}  // namespace
