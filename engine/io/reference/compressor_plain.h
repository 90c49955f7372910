// The byte compressor's stages written plainly, one obvious loop per step: the
// reference that the fast stages of compressor.cpp are checked against, byte for
// byte on what they write and verdict for verdict on damaged blocks. Not used by the
// engine itself. Same contracts as the routines of the same names in compressor.h,
// whose ClassDecodedLength both share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/io/compressor.h"

namespace orv::plain {

int DeltaEncode(const uint8_t* src, int64_t len, uint8_t* dst);
int DeltaDecode(const uint8_t* src, int64_t len, uint8_t* dst);

int32_t ClassEncode(const uint8_t* src, int32_t len, uint8_t* dst);
bool ClassDecode(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen);
int32_t DeltaClassEncode(const uint8_t* src, int32_t len, uint8_t* dst);
bool ClassDecodeDelta(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen);

int64_t RleEncode(const uint8_t* src, int64_t len, uint8_t* dst);
bool RleDecode(const uint8_t* src, int64_t len, uint8_t* dst, int64_t dstCap, int64_t& outLen);

std::vector<uint8_t> Compress(const uint8_t* src, size_t len);
std::vector<uint8_t> Decompress(const uint8_t* block, size_t blockLen, size_t sourceLen);

}  // namespace orv::plain
