// The input decoder on byte strings: keys, mouse reports, split sequences and the lone ESC.
#include "platform/terminal/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::platform::terminal {
namespace {

// A plain key is one byte; an extended key is two, a zero and then its scan code, as DOS programs
// read them. Up is 0 72, for example.
InputEvent K(uint8_t code) { return {{code}, std::nullopt}; }
InputEvent X(uint8_t scan) { return {{0, scan}, std::nullopt}; }
// Row comes before column here, while the terminal's reports give the column first: ESC [<0;13;1M
// is M(1, 13, 1). Both count from 1. The buttons are a mask: 1 left, 2 right, 4 middle.
InputEvent M(int row, int column, int buttons) { return {{}, MouseState{row, column, buttons}}; }

// Turns events into text so that they can be compared as strings and a failure shows readable
// values. An event with a mouse state is shown by that alone; its key bytes are left out.
std::string Show(const std::vector<InputEvent>& events) {
  std::string out;
  for (const auto& e : events) {
    if (e.mouse) {
      out += "mouse(" + std::to_string(e.mouse->row) + "," + std::to_string(e.mouse->column) + "," +
             std::to_string(e.mouse->buttons) + ") ";
    } else {
      out += "key(";
      for (uint8_t b : e.keyBytes) out += std::to_string(b) + " ";
      out += ") ";
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<InputEvent> want;
};

// Shared by the two tests that feed the strings whole and byte by byte. Some literals are split
// after \x1b because a hex escape takes in any hex digit that follows: "\x1bf" would be one
// escape, not ESC and f. The NUL case passes its length, as the text would otherwise end at the
// NUL.
const std::vector<Case>& Cases() {
  // SGR codes add 32 for movement, so 34 is a drag with the right button and 35 is movement with
  // none. X10 reports add 32 to each value: 20 2D 21 is button 0, column 13, row 1. ESC [12;40R is
  // a cursor report and gives nothing, while ESC O5R is F3, though both end in R.
  static const std::vector<Case> cases = {
      {"printable", "aZ 9~", {K('a'), K('Z'), K(' '), K('9'), K('~')}},
      {"enter as CR or LF", "\r\n", {K(13), K(13)}},
      {"backspace as DEL or BS", "\x7f\x08", {K(8), K(8)}},
      {"tab and control letters", "\t\x01", {K(9), K(1)}},
      {"NUL is dropped", std::string("\0a", 2), {K('a')}},
      {"arrows, CSI and SS3", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD", {X(72), X(80), X(77), X(75), X(72), X(75)}},
      {"modified arrow", "\x1b[1;5A\x1b[1;2D", {X(72), X(75)}},
      {"Home and End, every form", "\x1b[H\x1b[1~\x1b[7~\x1bOH\x1b[F\x1b[4~\x1b[8~\x1bOF",
       {X(71), X(71), X(71), X(71), X(79), X(79), X(79), X(79)}},
      {"PgUp PgDn Del Insert", "\x1b[5~\x1b[6~\x1b[3~\x1b[2~", {X(73), X(81), X(83), X(82)}},
      {"F1 in every form", "\x1bOP\x1b[11~\x1b[[A\x1b[1;2P", {X(59), X(59), X(59), X(59)}},
      {"F2-F4 SS3", "\x1bOQ\x1bOR\x1bOS", {X(60), X(61), X(62)}},
      {"F5 F6 F10 F11 F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {X(63), X(64), X(68), X(133), X(134)}},
      {"shift tab", "\x1b[Z", {X(15)}},
      {"unknown sequences are dropped", "\x1b[99~\x1b[200~\x1b[?1;2cq", {K('q')}},
      {"Alt and a letter is its DOS Alt code", "\x1b" "f\x1bs\x1b" "c\x1bt\x1bn\x1bx\x1bL\x1bQ\x1bp" "a",
       {X(33), X(31), X(46), X(20), X(49), X(45), X(38), X(16), X(25), K('a')}},
      {"Alt and a digit or sign", "\x1b" "1\x1b" "0\x1b-\x1b=\x1b/", {X(120), X(129), X(130), X(131), X(53)}},
      {"Alt and a sign with no Alt code gives nothing", "\x1b!\x1b q", {K('q')}},
      {"Alt and Enter or Backspace", "\x1b\r\x1b\x7f", {X(28), X(14)}},
      {"Alt and a named key is the key", "\x1b\x1b[A\x1b\x1bOP", {X(72), X(59)}},
      {"OSC to BEL and to ST", "\x1b]11;rgb:0000/0000/0000\x07\x1b]0;title\x1b\\a", {K('a')}},
      {"DCS, APC, PM and SOS strings", "\x1bP1$r0m\x1b\\\x1b_app\x1b\\\x1b^pm\x07\x1bXsos\x1b\\b", {K('b')}},
      {"a string cut by CAN, and one cut by a new sequence", "\x1b]abc\x18x\x1b]def\x1b[Ay", {K('x'), X(72), K('y')}},
      {"an empty string cut by a new sequence", "\x1bP\x1b[15~\x1bP\x1b[15~z", {X(63), X(63), K('z')}},
      {"bracketed paste markers", "\x1b[200~hi\x1b[201~", {K('h'), K('i')}},
      {"terminal replies", "\x1b[?62;22c\x1b[>1;4000;0c\x1b[12;40R\x1b[?2004;1$y\x1bO5Rz", {X(61), K('z')}},
      {"UTF-8 with code page 437 forms", "\xc3\xa9\xe2\x88\x9a\xc2\xa3\xc3\x87", {K(130), K(251), K(156), K(128)}},
      {"UTF-8 without one is dropped", "\xe2\x82\xac\xf0\x9f\x98\x80z", {K('z')}},
      {"stray continuation byte", "\x80y", {K('y')}},
      {"SGR press, drag, release", "\x1b[<0;13;1M\x1b[<32;13;2M\x1b[<32;13;3M\x1b[<0;13;3m",
       {M(1, 13, 1), M(2, 13, 1), M(3, 13, 1), M(3, 13, 0)}},
      {"SGR right and middle", "\x1b[<2;5;6M\x1b[<2;5;6m\x1b[<1;7;8M\x1b[<1;7;8m",
       {M(6, 5, 2), M(6, 5, 0), M(8, 7, 4), M(8, 7, 0)}},
      {"two buttons held, one released", "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m\x1b[<2;1;1m",
       {M(1, 1, 1), M(1, 1, 3), M(1, 1, 2), M(1, 1, 0)}},
      {"hover rebuilds the mask: no button", "\x1b[<0;4;4M\x1b[<35;9;9M", {M(4, 4, 1), M(9, 9, 0)}},
      {"drag report implies its button", "\x1b[<34;2;3M", {M(3, 2, 2)}},
      {"modifier bits are ignored", "\x1b[<16;3;3M\x1b[<4;3;3m", {M(3, 3, 1), M(3, 3, 0)}},
      {"wheel is ignored", "\x1b[<64;1;1M\x1b[<65;1;1M", {}},
      {"coordinates clamp to 80x25", "\x1b[<35;200;99M\x1b[<35;0;0M", {M(25, 80, 0), M(1, 1, 0)}},
      {"X10 press and release", "\x1b[M\x20\x2d\x21\x1b[M\x23\x2d\x23", {M(1, 13, 1), M(3, 13, 0)}},
      {"keys and mouse interleaved", "a\x1b[<0;1;1Mb", {K('a'), M(1, 1, 1), K('b')}},
  };
  return cases;
}

TEST(InputDecoder, DecodesWholeStrings) {
  for (const Case& c : Cases()) {
    InputDecoder d;
    d.Feed(c.bytes, 0);
    EXPECT_EQ(Show(d.Take()), Show(c.want)) << c.name;
    // A deadline left over would mean the decoder still waits for more bytes, and the next input
    // could be swallowed into a sequence that should have ended.
    EXPECT_FALSE(d.Deadline()) << c.name << ": bytes left pending";
  }
}

// The reads of a terminal may break a sequence anywhere, so state must carry over from one Feed to
// the next. The clock stays at 0, which keeps the timeouts out of this test.
TEST(InputDecoder, DecodesTheSameWhenEveryByteComesInItsOwnRead) {
  for (const Case& c : Cases()) {
    InputDecoder d;
    std::vector<InputEvent> got;
    for (char b : c.bytes) {
      // The view has an explicit length of 1, so a NUL is fed like any other byte. It points at
      // the loop variable, so the decoder must not hold on to it after the call.
      d.Feed(std::string_view(&b, 1), 0);
      for (auto& e : d.Take()) got.push_back(e);
    }
    EXPECT_EQ(Show(got), Show(c.want)) << c.name;
  }
}

// The first cut falls inside the number 13, which must not be read as 1. The second leaves the ESC
// of the release at the end of a read that also completes the press.
TEST(InputDecoder, MouseSequenceSplitAcrossReads) {
  InputDecoder d;
  d.Feed("\x1b[<0;1", 0);
  d.Feed("3;1", 5);
  EXPECT_TRUE(d.Take().empty());
  d.Feed("M\x1b", 6);
  EXPECT_EQ(Show(d.Take()), Show({M(1, 13, 1)}));
  d.Feed("[<0;13;1m", 7);
  EXPECT_EQ(Show(d.Take()), Show({M(1, 13, 0)}));
}

// An ESC may be the key itself or the start of a sequence, and only time tells. The bare 124 and
// 125 fit a timeout of 25 ms and must change along with kEscTimeoutMs.
TEST(InputDecoder, LoneEscAfterTimeout) {
  InputDecoder d;
  d.Feed("\x1b", 100);
  ASSERT_TRUE(d.Deadline());
  EXPECT_EQ(*d.Deadline(), 100 + InputDecoder::kEscTimeoutMs);
  d.Expire(124);
  EXPECT_TRUE(d.Take().empty());
  d.Expire(125);
  EXPECT_EQ(Show(d.Take()), Show({K(27)}));
  EXPECT_FALSE(d.Deadline());
}

// Expire at 120 comes too early and must leave the ESC pending, so that the bytes at 124 still
// complete the arrow key.
TEST(InputDecoder, EscFollowedInTimeIsASequence) {
  InputDecoder d;
  d.Feed("\x1b", 100);
  d.Expire(120);
  d.Feed("[A", 124);
  EXPECT_EQ(Show(d.Take()), Show({X(72)}));
}

// Once the ESC has been given out as a key, the decoder is back at its start, and the same two
// bytes that would have made an arrow are plain characters.
TEST(InputDecoder, EscThenLateBytesAreKeys) {
  InputDecoder d;
  d.Feed("\x1b", 0);
  d.Expire(30);
  d.Feed("[A", 31);
  EXPECT_EQ(Show(d.Take()), Show({K(27), K('['), K('A')}));
}

TEST(InputDecoder, AltCodeNeedsItsKeyWithinTheEscTimeout) {
  InputDecoder d;
  d.Feed("\x1b", 0);
  d.Feed("f", InputDecoder::kEscTimeoutMs - 1);
  EXPECT_EQ(Show(d.Take()), Show({X(33)}));
}

// The deadline counts from the ESC at 0, not from the last bytes at 100, so a string that keeps
// trickling in cannot put it off. What was gathered is dropped and does not appear as typed keys.
TEST(InputDecoder, StringThatNeverEndsIsLeftAfterTheSequenceTimeout) {
  InputDecoder d;
  d.Feed("\x1b]11;rgb:", 0);
  d.Feed("ffff/", 100);
  EXPECT_TRUE(d.Take().empty());
  ASSERT_TRUE(d.Deadline());
  EXPECT_EQ(*d.Deadline(), InputDecoder::kSequenceTimeoutMs);
  d.Expire(InputDecoder::kSequenceTimeoutMs);
  EXPECT_FALSE(d.Deadline());
  d.Feed("a", InputDecoder::kSequenceTimeoutMs + 1);
  EXPECT_EQ(Show(d.Take()), Show({K('a')}));
}

// The ESC that ends the first read could begin the string's terminator or a new sequence. The [ in
// the next read settles it: the string is dropped without an event and the arrow is decoded.
TEST(InputDecoder, StringCutByASequenceInTheNextRead) {
  InputDecoder d;
  d.Feed("\x1bPabc\x1b", 0);
  d.Feed("[Ax", 1);
  EXPECT_EQ(Show(d.Take()), Show({X(72), K('x')}));
  EXPECT_FALSE(d.Deadline());
  // A string still open when its time runs out is given up, however it began.
  d.Feed("\x1b]1;", 2);
  // This string began at 2, so its time runs from there. No lone ESC key is checked for, only that
  // nothing stays pending.
  d.Expire(2 + InputDecoder::kSequenceTimeoutMs);
  EXPECT_FALSE(d.Deadline());
}

// The x is already decoded but not yet taken, and it must go as well. The late Expire shows that
// the forgotten ESC does not turn into a key afterwards.
TEST(InputDecoder, DiscardForgetsAPendingEsc) {
  InputDecoder d;
  d.Feed("x\x1b", 0);
  d.Discard();
  d.Expire(1000);
  EXPECT_TRUE(d.Take().empty());
  EXPECT_FALSE(d.Deadline());
}

// Unlike a lone ESC, a sequence broken off in the middle gives no key when its time is up. One
// millisecond earlier it is still held, and the a that follows must not be joined to it.
TEST(InputDecoder, UnfinishedSequenceIsDroppedAfterItsTimeout) {
  InputDecoder d;
  d.Feed("\x1b[<0;1", 0);
  d.Expire(InputDecoder::kSequenceTimeoutMs - 1);
  EXPECT_TRUE(d.Take().empty());
  d.Expire(InputDecoder::kSequenceTimeoutMs);
  d.Feed("a", InputDecoder::kSequenceTimeoutMs + 1);
  EXPECT_EQ(Show(d.Take()), Show({K('a')}));
}

// With false passed, the two bytes that give key 130 in the UTF-8 case above give nothing, and the
// x after them is not lost with them.
TEST(InputDecoder, WithoutUtf8HighBytesAreDropped) {
  InputDecoder d(false);
  d.Feed("\xc3\xa9x", 0);
  EXPECT_EQ(Show(d.Take()), Show({K('x')}));
}

// Left and right give 1 + 2 = 3. Code 35 is movement with no button, which clears the mask even
// though no release was reported, so a lost release does not leave a button held. Feed alone
// updates the mask; the events need not be taken.
TEST(InputDecoder, HeldButtonsFollowReports) {
  InputDecoder d;
  d.Feed("\x1b[<0;1;1M\x1b[<2;1;1M", 0);
  EXPECT_EQ(d.HeldButtons(), 3);
  d.Feed("\x1b[<35;1;1M", 0);
  EXPECT_EQ(d.HeldButtons(), 0);
}

}  // namespace
}  // namespace bw::platform::terminal
