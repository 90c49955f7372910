// Any bytes as Base64 text, through the plain decoder and the table decoder, whole and
// fed in small pieces into small room: all give the same bytes, or all refuse. The
// bytes themselves, encoded by both encoders (the table one in pieces), give the same
// text, which decodes back to them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {
namespace {

template <class Decode> std::optional<std::vector<uint8_t>> Outcome(Decode&& decode) {
  try {
    return decode();
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

void FuzzBase64(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The piece sizes come from the input, so that the fuzzer moves the cuts too.
  const size_t textPiece = size > 0 ? 1 + data[0] % 13 : 1;
  const size_t room = size > 0 ? 1 + data[size - 1] % 7 : 1;

  const auto plain = Outcome([&] { return DecodeBase64(text); });
  const auto table = Outcome([&] { return DecodeBase64Table(text); });
  const auto pieces = Outcome([&] {
    std::vector<uint8_t> out;
    TBase64Decoder decoder;
    uint8_t buffer[8];
    for (size_t at = 0; at < size; at += textPiece) {
      std::string_view piece(text.data() + at, std::min(textPiece, size - at));
      while (!piece.empty()) {
        const size_t left = piece.size();
        const size_t n = decoder.Decode(piece, buffer, room);
        if (n == 0 && piece.size() == left) std::abort();  // room to spare, nothing read
        out.insert(out.end(), buffer, buffer + n);
      }
    }
    return out;
  });
  if (plain != table || plain != pieces) std::abort();
  if (plain && plain->size() > Base64MaxBytes(size)) std::abort();

  const std::string encoded = EncodeBase64(data, size);
  if (encoded.size() != Base64TextSize(size)) std::abort();
  std::string byTable;
  TBase64Encoder encoder;
  const auto emit = [&](const char* s, size_t n) { byTable.append(s, n); };
  for (size_t at = 0; at < size; at += room) encoder.Add(data + at, std::min(room, size - at), emit);
  encoder.Finish(emit);
  if (byTable != encoded) std::abort();
  if (DecodeBase64Table(encoded) != std::vector<uint8_t>(data, data + size)) std::abort();
}

}  // namespace orv::fuzz
