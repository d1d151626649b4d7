// The wire's schedule: bytes due, a late sender making time up, a pause starting afresh.
#include <gtest/gtest.h>

#include "midi/wire_timer.h"

namespace bw::midi {
namespace {

TEST(WireTimer, BytesDueCatchUpAndPauses) {
  WireTimer wire(3125);  // 320 us a byte
  EXPECT_EQ(wire.Due(1000), 1u);         // idle: one may go at once
  EXPECT_EQ(wire.Take(1000, 10), 1000);  // on the wire until 4200
  EXPECT_EQ(wire.FreeUs(), 4200);
  EXPECT_EQ(wire.Due(4000), 0u);
  EXPECT_EQ(wire.Due(4200), 1u);
  EXPECT_EQ(wire.Due(4200 + 5 * 320), 6u);
  // 5 ms late: the bytes start where the wire fell idle, so the time is made up.
  EXPECT_EQ(wire.Take(9200, 3), 4200);
  // More than 20 ms idle is a pause of the sender's own: the wire starts afresh.
  EXPECT_EQ(wire.Take(40000, 1), 40000);
  // A pause on purpose starts afresh however short it was.
  wire.Paused();
  EXPECT_EQ(wire.Due(40400), 1u);
  EXPECT_EQ(wire.Take(40400, 1), 40400);
}

}  // namespace
}  // namespace bw::midi
