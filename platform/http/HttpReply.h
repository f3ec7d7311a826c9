#pragma once
// Reading the server's reply to a GET. The reader takes its bytes from a source rather than
// from the socket itself, so that the same code reads a live connection and bytes supplied by
// a test or a fuzzer.

#include <cstddef>
#include <string_view>

class TStream;

class TReplySource {
 public:
  virtual ~TReplySource() = default;
  // Up to size bytes into buffer, at least one unless the server has closed the connection,
  // which gives 0. Raises on failure.
  virtual size_t Receive(char* buffer, size_t size) = 0;
};

// Reads one reply from source and writes its body into stream from the stream's position on,
// whatever the status; a reply framed by length or chunks is read without waiting for a
// close. Then raises EIdProtocolReplyError unless the status is 200-299 with no Location. A
// failure while reading leaves the body bytes read so far in the stream.
void ReadReply(TReplySource& source, TStream* stream);

// HTTP's names (schemes, header names, codings) compare without regard to ASCII case.
bool SameHttpName(std::string_view a, std::string_view b);
