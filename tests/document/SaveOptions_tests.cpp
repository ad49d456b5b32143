/*
 * Checks that Init sets compression on, clears monochrome and plain gray, and returns the object
 * it was called on.
 */
#include "document/SaveOptions.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TSaveOptions, InitGivesCompressedColourLayers) {
  TSaveOptions options{0, 1, 1};
  const TSaveOptions& same = options.Init();
  EXPECT_EQ(&same, &options);
  EXPECT_EQ(options.compress, 1);
  EXPECT_EQ(options.monochrome, 0);
  EXPECT_EQ(options.plainGray, 0);
}

}  // namespace
}  // namespace gesk
