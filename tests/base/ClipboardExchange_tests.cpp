/*
 * Exercises the private clipboard block, a 12-byte header followed by its payload, and the text
 * copy beside it. The fixture puts a memory clipboard in place, so the tests can plant raw blocks
 * or lock it without touching the system's. Blocks are written and read back through the exchange
 * functions, and planted ones must be refused unless tag and size hold up.
 */
#include "base/ClipboardExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/Clipboard.h"

namespace gesk {
namespace {

// Lays out tag, kind and size by hand, so the claimed size can differ from the payload that really
// follows.
std::vector<uint8_t> Block(const char* tag, int32_t kind, int32_t size, size_t payloadBytes) {
  std::vector<uint8_t> b(12 + payloadBytes);
  std::memcpy(b.data(), tag, 4);
  std::memcpy(b.data() + 4, &kind, 4);
  std::memcpy(b.data() + 8, &size, 4);
  for (size_t i = 0; i < payloadBytes; ++i) b[12 + i] = uint8_t(i + 1);
  return b;
}

class ClipboardExchangeTest : public ::testing::Test {
 protected:
  // Must be declared before the scope: members are built in order and destroyed in reverse, so the
  // clipboard outlives the scope that refers to it.
  CMemoryClipboard clipboard;
  CClipboardScope scope{clipboard};
};

TEST_F(ClipboardExchangeTest, PrivateBlockRoundTrip) {
  TClipboardBlockHeader header;
  InitClipboardBlockHeader(header);
  EXPECT_EQ(std::memcmp(header.tag, "GESK", 4), 0);
  EXPECT_EQ(header.kind, 0);
  EXPECT_EQ(header.size, 0);
  uint8_t payload[20];
  for (int i = 0; i < 20; ++i) payload[i] = uint8_t(100 + i);
  header.kind = 100;
  header.size = 20;
  ASSERT_TRUE(PutPrivateClipboardBlock(header, payload, true));

  TClipboardBlockHeader read{};
  std::vector<uint8_t> copy;
  ASSERT_TRUE(GetPrivateClipboardBlock(read, &copy));
  EXPECT_EQ(std::memcmp(read.tag, "GESK", 4), 0);
  EXPECT_EQ(read.kind, 100);
  EXPECT_EQ(read.size, 20);
  EXPECT_EQ(copy, std::vector<uint8_t>(payload, payload + 20));
  // Kind 100 is an ordinary block; only the image marker kind counts as an own image.
  EXPECT_FALSE(ClipboardHasOwnImage());
}

TEST_F(ClipboardExchangeTest, BlocksFromOtherProgramsCountOnlyWhenTheyFit) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool ok;
  };
  // The header's size decides how much is returned: with 8 bytes present and 2 claimed, the
  // payload has 2. A claim beyond the bytes present is refused, as is a negative one.
  const Case cases[] = {
      {"payload as claimed", Block("GESK", 100, 4, 4), true},
      {"more bytes than claimed", Block("GESK", 100, 2, 8), true},
      {"claims more than it holds", Block("GESK", 100, 5, 4), false},
      {"claims 2 GiB", Block("GESK", 100, 0x7FFFFFFF, 4), false},
      {"negative size", Block("GESK", 101, -1, 4), false},
      {"another tag", Block("DIFF", 100, 0, 0), false},
      {"short of a header", std::vector<uint8_t>{'G', 'E', 'S', 'K', 0, 0}, false},
  };
  for (const Case& c : cases) {
    clipboard.SetData(TClipboardFormat::Private, c.block);
    TClipboardBlockHeader header;
    // Starts with a leftover byte, so the size check also shows that a successful read replaces
    // the content instead of appending.
    std::vector<uint8_t> payload{9};
    EXPECT_EQ(GetPrivateClipboardBlock(header, &payload), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(payload.size(), size_t(header.size)) << c.what;
    }
  }
  clipboard.Empty();
  TClipboardBlockHeader header;
  EXPECT_FALSE(GetPrivateClipboardBlock(header, nullptr));
}

TEST_F(ClipboardExchangeTest, AddingABlockKeepsWhatIsThereUnlessAskedToEmpty) {
  ASSERT_TRUE(CopyTextToClipboard("ab"));
  std::vector<uint8_t> text;
  ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Text, text));
  // The text is stored with its terminating zero.
  EXPECT_EQ(text, (std::vector<uint8_t>{'a', 'b', 0}));

  TClipboardBlockHeader header;
  InitClipboardBlockHeader(header);
  header.kind = kClipboardImageMarker;
  // With size 0 the header stands alone, so the payload pointer may be null. False adds the block
  // beside the text; true, further down, empties the clipboard first.
  ASSERT_TRUE(PutPrivateClipboardBlock(header, nullptr, false));
  EXPECT_TRUE(clipboard.HasFormat(TClipboardFormat::Text));
  EXPECT_TRUE(ClipboardHasOwnImage());
  ASSERT_TRUE(PutPrivateClipboardBlock(header, nullptr, true));
  EXPECT_FALSE(clipboard.HasFormat(TClipboardFormat::Text));

  ClearClipboard();
  EXPECT_FALSE(ClipboardHasOwnImage());
}

TEST_F(ClipboardExchangeTest, NothingChangesWhileTheClipboardCannotBeOpened) {
  ASSERT_TRUE(CopyTextToClipboard("keep"));
  clipboard.SetLocked(true);
  TClipboardBlockHeader header;
  InitClipboardBlockHeader(header);
  EXPECT_FALSE(PutPrivateClipboardBlock(header, nullptr, true));
  EXPECT_FALSE(GetPrivateClipboardBlock(header, nullptr));
  EXPECT_FALSE(CopyTextToClipboard("other"));
  // Returns nothing to check, so its lack of effect shows only in the text read back after
  // unlocking.
  ClearClipboard();
  clipboard.SetLocked(false);
  std::vector<uint8_t> text;
  ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Text, text));
  // Four letters of "keep" and the terminating zero.
  EXPECT_EQ(text.size(), 5u);
  EXPECT_FALSE(clipboard.IsOpen());
}

}  // namespace
}  // namespace gesk
