#include "platform/base/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/Exception.h"

int64_t TStream::Size() {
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
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kChunk)));
  while (count > 0) {
    const int64_t n = std::min(count, kChunk);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

namespace {

int64_t SeekIn(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      return offset;
    case TSeekOrigin::soCurrent:
      return position + offset;
    case TSeekOrigin::soEnd:
      return size + offset;
  }
  return position;
}

// Shared by both memory-backed streams: they differ only in what they promise to callers.
int64_t ReadFrom(const std::string& data, int64_t& position, void* buffer, int64_t count) {
  const int64_t size = static_cast<int64_t>(data.size());
  if (count <= 0 || position < 0 || position >= size) return 0;
  const int64_t n = std::min(count, size - position);
  std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
  position += n;
  return n;
}

int64_t WriteTo(std::string& data, int64_t& position, const void* buffer, int64_t count) {
  if (count <= 0 || position < 0) return 0;
  GuardMemory([&] {
    const auto end = static_cast<size_t>(position + count);
    if (end > data.size()) data.resize(end);
  });
  std::memcpy(data.data() + position, buffer, static_cast<size_t>(count));
  position += count;
  return count;
}

}  // namespace

int64_t TMemoryStream::Read(void* buffer, int64_t count) { return ReadFrom(data_, position_, buffer, count); }

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  return WriteTo(data_, position_, buffer, count);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekIn(position_, Size(), offset, origin);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  GuardMemory([&] { data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0))); });
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::Reserve(int64_t capacity) {
  GuardMemory([&] { data_.reserve(static_cast<size_t>(std::max<int64_t>(capacity, 0))); });
}

int64_t TStringStream::Read(void* buffer, int64_t count) { return ReadFrom(data_, position_, buffer, count); }

int64_t TStringStream::Write(const void* buffer, int64_t count) {
  return WriteTo(data_, position_, buffer, count);
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekIn(position_, Size(), offset, origin);
  return position_;
}

void TStringStream::SetSize(int64_t size) {
  GuardMemory([&] { data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0))); });
  position_ = std::min(position_, Size());
}

std::string TStringStream::TakeDataString() {
  std::string out = std::move(data_);
  data_.clear();
  position_ = 0;
  return out;
}
