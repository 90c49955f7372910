// The engine's own lossless byte compressor: a delta filter, a frequency-ranked
// class code, a run-length code and the class code again. It packs the pixel planes
// of ".hck" images and the byte buffers kept inside XML. Also the byte-plane split
// and merge that put interleaved pixel bytes into the order it likes best.
//
// The stage routines are free functions on plain buffers. The encoders write at most
// their stage's bound; the decoders are given the length of their input and the room
// of their output and return false (writing nothing past either) on any block that
// does not decode, so stored blocks are never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(ECompressError, Exception)

// Largest input the block format can describe (its lengths are Int32).
constexpr int64_t MaxCompressLength = int64_t(1) << 30;

// Delta filter out[i] = in[i] - in[i-1] (mod 256), in[-1] = 0, and its inverse.
// src may equal dst. 0 on success, -2 without src, -3 without dst.
int DeltaEncode(const uint8_t* src, int64_t len, uint8_t* dst);
int DeltaDecode(const uint8_t* src, int64_t len, uint8_t* dst);

// Worst case of each stage: the class code when every byte is of class 3 with a full
// symbol table; the run-length code on "AAABBBCCC..." where every three bytes cost four.
constexpr int64_t ClassEncodeBound(int64_t len) { return len + len / 4 + 272; }
constexpr int64_t RleEncodeBound(int64_t len) { return len + (len + 2) / 3 + len / 127 + 8; }
// Worst case of the whole chain of Compress.
constexpr int64_t CompressBound(int64_t len) {
  return ClassEncodeBound(RleEncodeBound(ClassEncodeBound(len)));
}

// Class code of len bytes into dst, which holds ClassEncodeBound(len) bytes.
// src is left as it was. Returns the block length.
int32_t ClassEncode(const uint8_t* src, int32_t len, uint8_t* dst);
// The decoded length stored in a class-code block, or -1 when the block is too short
// to hold the class stream of that many bytes.
int64_t ClassDecodedLength(const uint8_t* src, int64_t srcLen);
// Decodes a block of srcLen bytes into dst (room dstCap); outLen is the decoded length.
bool ClassDecode(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen);

// DeltaEncode of src into a copy, then ClassEncode into dst.
int32_t DeltaClassEncode(const uint8_t* src, int32_t len, uint8_t* dst);
// ClassDecode into dst, then DeltaDecode of dst in place.
bool ClassDecodeDelta(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen);

// Run-length code into dst, which holds RleEncodeBound(len) bytes. Returns the count written.
int64_t RleEncode(const uint8_t* src, int64_t len, uint8_t* dst);
// Decodes len bytes of chunks into dst (room dstCap). False on the unused control
// bytes -127 and -128, on a chunk cut short, or when dst would overflow.
bool RleDecode(const uint8_t* src, int64_t len, uint8_t* dst, int64_t dstCap, int64_t& outLen);

// Plane j of k holds bytes j, j + k, j + 2k, ... of the interleaved buffer; the
// len mod k trailing bytes stay at the end. src may equal dst.
// 0 on success, -4 when planes is outside 1..8 or a buffer is missing.
int SplitPlanes(const uint8_t* src, uint8_t* dst, int64_t len, int planes);
int MergePlanes(const uint8_t* src, uint8_t* dst, int64_t len, int planes);

// The whole chain. Raises ECompressError "Unable to compress" for an input above
// MaxCompressLength.
std::vector<uint8_t> Compress(const uint8_t* src, size_t len);

// A block decoded in pieces, so that a caller can put the bytes where they belong
// without holding all of them at once. Making one undoes the outer two stages and
// checks the whole block, raising ECompressError "Unable to decompress" just as
// Decompress does; after that, Read and Skip hand out the sourceLen bytes in order,
// in pieces of any size, and cannot fail. It holds the inner block (the class code
// of the source), of which a flat picture's is mostly runs of zeros.
class TDecompressReader {
public:
  // An inner block of zeroedFrom bytes or more is decoded into fresh zeroed pages,
  // and its runs of zeros are neither written nor read, so that they take no memory
  // (the default is past the sizes the C library keeps in its heap).
  static constexpr int64_t ZeroedFrom = int64_t(64) << 20;
  TDecompressReader(const uint8_t* block, size_t blockLen, size_t sourceLen, int64_t zeroedFrom = ZeroedFrom);
  ~TDecompressReader();
  TDecompressReader(const TDecompressReader&) = delete;
  TDecompressReader& operator=(const TDecompressReader&) = delete;

  size_t Remaining() const;
  // The next count bytes (at most Remaining()) into dst.
  void Read(uint8_t* dst, size_t count);
  void Skip(size_t count);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
// Decodes a block into exactly sourceLen bytes at target. Raises ECompressError
// "Unable to decompress" when the block is damaged or does not hold sourceLen bytes;
// nothing larger than the block's own bounds is allocated before that is known.
void Decompress(const uint8_t* block, size_t blockLen, uint8_t* target, size_t sourceLen);
std::vector<uint8_t> Decompress(const uint8_t* block, size_t blockLen, size_t sourceLen);

// Largest output any block of blockLen bytes can decode to; a caller can refuse a
// stored source length above it before it allocates the target.
constexpr int64_t MaxDecompressedLength(int64_t blockLen) { return blockLen * 1024 + 4096; }

}  // namespace orv
