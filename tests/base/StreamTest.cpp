/*
 * Checks the stream classes: how a memory stream moves its position when writing, reading, seeking
 * and resizing, how CopyFrom with a count of 0 copies its source whole from the first byte, and
 * that reads coming up short raise EReadError.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "tests/TestSupport.h"

namespace {

// Claims more bytes than it delivers, like a stream whose source went away.
class TShortStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  int64_t Size() override { return TStringStream::Size() + 5; }
};

TEST(Stream, MemoryStreamWritesReadsAndSeeks) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  char buf[4] = {};
  // From position 1 only 4 of the 5 bytes are left, so a read of 10 returns 4, and the next read
  // returns 0 at the end.
  EXPECT_EQ(s.Read(buf, 10), 4);
  EXPECT_EQ(std::string(buf, 4), "ello");
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
  // Shrinking to 2 pulls the position back from 3 to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(std::string(s.Memory(), 2), "he");
}

TEST(Stream, CopyFromWholeSourceStartsAtItsBeginning) {
  TStringStream source("abcdef");
  source.Seek(0, TSeekOrigin::soEnd);
  TStringStream target;
  EXPECT_EQ(target.CopyFrom(&source, 0), 6);
  EXPECT_EQ(target.DataString(), "abcdef");
  EXPECT_EQ(source.Position(), 6);
}

TEST(Stream, CopyFromShortSourceFailsWithReadError) {
  TShortStream source("abc");
  TStringStream target;
  EXPECT_EQ(Thrown<EReadError>([&] { target.CopyFrom(&source, 0); })->Message(), "Stream read error");
}

TEST(Stream, ReadBufferFailsPastTheEnd) {
  TStringStream s("ab");
  char buf[3];
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
}

}  // namespace
