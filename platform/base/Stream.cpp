/*
 * Builds the operations every stream shares on top of Read, Write and Seek, plus an in-memory
 * stream whose bytes sit in a string with a separate position. Size seeks to the end and back.
 * ReadBuffer, WriteBuffer and CopyFrom turn a short transfer into an exception.
 */
#include "platform/base/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/Exception.h"

int64_t TStream::Size() {
  // The position found here is restored afterwards, so calling Size in the middle of a read loses
  // no place.
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  const int64_t total = count;
  constexpr int64_t kChunk = 64 * 1024;
  // The buffer is only as large as the first chunk: copying 10 bytes allocates 10, not 64 KiB.
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kChunk)));
  while (count > 0) {
    const int64_t n = std::min(count, kChunk);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // What is held, not what Size() reports: a subclass may report otherwise.
  const auto size = static_cast<int64_t>(data_.size());
  // A position that Seek set before the start or past the end reads nothing rather than failing.
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  const int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TCustomMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  GuardMemory([&] {
    // Writing past the end grows the data, and any gap left by a seek beyond the end is filled
    // with zero bytes.
    const auto end = static_cast<size_t>(position_ + count);
    if (end > data_.size()) data_.resize(end);
  });
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      position_ = offset;
      break;
    case TSeekOrigin::soCurrent:
      position_ += offset;
      break;
    case TSeekOrigin::soEnd:
      position_ = static_cast<int64_t>(data_.size()) + offset;
      break;
  }
  return position_;
}

void TCustomMemoryStream::SetSize(int64_t size) {
  GuardMemory([&] { data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0))); });
  // When the size shrinks, a position past the new end is moved back onto it.
  position_ = std::min(position_, static_cast<int64_t>(data_.size()));
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::Reserve(int64_t capacity) {
  GuardMemory([&] { data_.reserve(static_cast<size_t>(std::max<int64_t>(capacity, 0))); });
}

std::string TStringStream::TakeDataString() {
  std::string out = std::move(data_);
  // A moved-from string is left in an unspecified state, so it is cleared explicitly.
  data_.clear();
  position_ = 0;
  return out;
}
