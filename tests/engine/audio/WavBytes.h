/*
 * Fields are appended in little-endian order to one byte vector, so the order of calls is the
 * layout of the file: Header, then Fmt and Chunk, then Finish. Order and contents are not checked,
 * which lets tests compose malformed files as well. Le16 and LeFloat prepare chunk bodies, and
 * Mono16 runs the whole sequence.
 */
#pragma once
// Builds small WAV files byte by byte, so the reader is checked against the format itself.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rk::test {

struct WavBytes {
  std::vector<std::uint8_t> bytes;

  // Copies exactly four characters, so the string must have at least that many; spaces count, as
  // in "fmt ".
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void U16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Raw(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }

  /// "RIFF" size "WAVE"; the size is fixed up by Finish.
  static WavBytes Header() {
    WavBytes w;
    w.Tag("RIFF");
    w.U32(0);
    w.Tag("WAVE");
    return w;
  }
  void Fmt(int tag, int channels, int rate, int bits) {
    Tag("fmt ");
    U32(16);
    U16(static_cast<std::uint32_t>(tag));
    U16(static_cast<std::uint32_t>(channels));
    U32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz float stereo gives 352800 and 8.
    U32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    U16(static_cast<std::uint32_t>(channels * bits / 8));
    U16(static_cast<std::uint32_t>(bits));
  }
  void Chunk(const char* tag, const std::vector<std::uint8_t>& body) {
    Tag(tag);
    U32(static_cast<std::uint32_t>(body.size()));
    Raw(body);
    // The pad byte keeps the next chunk on an even offset and is not counted in the size: a 3-byte
    // body states 3 but takes 4.
    if (body.size() & 1) bytes.push_back(0);
  }
  std::vector<std::uint8_t> Finish() {
    // The RIFF size leaves out its own tag and size field. Four mono samples make a 52-byte file,
    // so 44 is stored. Needs the 12 bytes from Header.
    const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
  }

  static std::vector<std::uint8_t> Le16(const std::vector<std::int16_t>& s) {
    std::vector<std::uint8_t> out;
    for (std::int16_t v : s) {
      const auto u = static_cast<std::uint16_t>(v);
      out.push_back(static_cast<std::uint8_t>(u));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
  }
  static std::vector<std::uint8_t> LeFloat(const std::vector<float>& s) {
    std::vector<std::uint8_t> out;
    for (float f : s) {
      std::uint32_t u;
      // Copies the bit pattern; a cast would convert the value instead.
      std::memcpy(&u, &f, 4);
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
  }

  /// A whole 16-bit mono file.
  static std::vector<std::uint8_t> Mono16(const std::vector<std::int16_t>& samples, int rate) {
    WavBytes w = Header();
    w.Fmt(1, 1, rate, 16);
    w.Chunk("data", Le16(samples));
    return w.Finish();
  }
};

}  // namespace rk::test
