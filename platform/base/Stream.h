#pragma once
// Streams: a position and a size over bytes, read and written in place.

#include <cstdint>
#include <string>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Read at most count bytes at the position; return how many were read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Write count bytes at the position; return how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size) = 0;

  // Exactly count bytes, or EReadError "Stream read error".
  void ReadBuffer(void* buffer, int64_t count);
  // Exactly count bytes, or EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies count bytes from source at its position; count 0 seeks the source to its start and
  // copies as many bytes as it reports as its size. A source that delivers fewer bytes raises
  // EReadError. Returns the number of bytes copied.
  int64_t CopyFrom(TStream* source, int64_t count);
};

// A stream over bytes held in memory; the two kinds below differ only in what they offer their
// callers.
class TCustomMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;

 protected:
  TCustomMemoryStream() = default;
  explicit TCustomMemoryStream(std::string data) : data_(std::move(data)) {}

  std::string data_;
  int64_t position_ = 0;
};

// A stream over a growable block of memory. Its size is always what it holds, which lets a
// reader look at Memory() in place.
class TMemoryStream final : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;

  const char* Memory() const { return data_.data(); }
  void Clear();
  // Room for this many bytes without growing again; the size is unchanged.
  void Reserve(int64_t capacity);
};

// A stream whose content is a string.
class TStringStream : public TCustomMemoryStream {
 public:
  explicit TStringStream(std::string data = {}) : TCustomMemoryStream(std::move(data)) {}

  const std::string& DataString() const { return data_; }
  // Hands the content over, leaving the stream empty.
  std::string TakeDataString();
};
