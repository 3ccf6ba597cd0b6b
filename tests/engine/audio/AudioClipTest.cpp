/*
 * Checks that AudioClip turns WAV bytes into 16-bit samples, reports the right length and refuses
 * bad data with a useful message. The byte tests build their files in memory with WavBytes and run
 * them as tables of cases, with SCOPED_TRACE naming the case that failed. The disk tests use the
 * TempFolder fixture and cover loading, the shared copy, a missing file and an Ogg file found
 * under a .wav name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Data.h"
#include "tests/engine/audio/WavBytes.h"
#include "tests/DataErrorOf.h"
#include "tests/TempFolder.h"

namespace rk::test {
namespace {

// One WAV file in memory and what it must decode to; samples are interleaved when there are two
// channels.
struct DecodeCase {
  const char* what;
  std::vector<std::uint8_t> file;
  int channels;
  int rate;
  std::vector<std::int16_t> samples;
};

// Returns a file that is still open: the caller appends its chunks and then calls Finish.
WavBytes WithFmt(int tag, int channels, int rate, int bits) {
  WavBytes w = WavBytes::Header();
  w.Fmt(tag, channels, rate, bits);
  return w;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // Includes both ends of the 16-bit range, which must come through unchanged.
    cases.push_back({"16-bit mono", WavBytes::Mono16({0, 1000, -32768, 32767}, 22050), 1, 22050,
                     {0, 1000, -32768, 32767}});
  }
  {
    WavBytes w = WithFmt(1, 1, 8000, 8);
    w.Chunk("data", {128, 255, 0});  // unsigned: 128 is silence; odd size gets a pad byte
    // Each byte has 128 taken off and is multiplied by 256: 255 becomes 127 * 256 = 32512 and 0
    // becomes -32768.
    cases.push_back({"8-bit mono", w.Finish(), 1, 8000, {0, 127 * 256, -128 * 256}});
  }
  {
    WavBytes w = WithFmt(3, 2, 44100, 32);
    w.Chunk("data", WavBytes::LeFloat({0.0f, 1.0f, -1.0f, 2.0f}));  // over-range float clips
    // Full scale is 32767 both ways, so -1.0 gives -32767 rather than -32768, and 2.0 is held at
    // 32767.
    cases.push_back({"float stereo", w.Finish(), 2, 44100, {0, 32767, -32767, 32767}});
  }
  {
    WavBytes w = WithFmt(1, 1, 48000, 24);
    // Samples are little-endian: 00 34 12 is 0x123400, which loses its low byte and becomes
    // 0x1234. FF FF FF is -1 and stays -1, which shows that the sign survives.
    w.Chunk("data", {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF});
    cases.push_back({"24-bit keeps the top 16 bits", w.Finish(), 1, 48000, {0x1234, -1}});
  }
  {
    // Unknown chunks (odd-sized, padded) before and between fmt and data are skipped.
    WavBytes w = WavBytes::Header();
    w.Chunk("LIST", {1, 2, 3});
    w.Fmt(1, 1, 22050, 16);
    w.Chunk("fact", {0, 0, 0, 0});
    w.Chunk("data", WavBytes::Le16({5, -5}));
    cases.push_back({"extra chunks", w.Finish(), 1, 22050, {5, -5}});
  }
  {
    // WAVE_FORMAT_EXTENSIBLE: the real format is in the sub-format GUID.
    WavBytes w = WavBytes::Header();
    w.Tag("fmt ");
    // The chunk's 40 bytes are 16 of basic format fields, 2 for the extension's size and 22 of
    // extension, so the fields written below must add up to that.
    w.U32(40);
    w.U16(0xFFFE);
    w.U16(1);
    w.U32(22050);
    w.U32(44100);
    w.U16(2);
    w.U16(16);
    w.U16(22);
    w.U16(16);
    w.U32(4);
    w.U16(1);  // PCM sub-format
    // The rest of the 16-byte GUID, whose first two bytes hold the format code above.
    w.Raw(std::vector<std::uint8_t>(14, 0));
    w.Chunk("data", WavBytes::Le16({7}));
    cases.push_back({"extensible PCM", w.Finish(), 1, 22050, {7}});
  }
  return cases;
}

TEST(AudioClip, DecodesEverySupportedSampleFormat) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::FromWav(c.file, "case.wav");
    EXPECT_EQ(clip->name(), "case");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->samples(), c.samples);
    // Dividing by the channels first gives frames: the stereo case has 4 samples, so 2 frames, and
    // lasts 2 / 44100 s.
    EXPECT_FLOAT_EQ(clip->length(),
                    static_cast<float>(c.samples.size() / static_cast<std::size_t>(c.channels)) / c.rate);
  }
}

TEST(AudioClip, LengthIsFramesOverRate) {
  auto clip = AudioClip::FromWav(WavBytes::Mono16(std::vector<std::int16_t>(11025, 0), 22050), "half.wav");
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  // 88200 interleaved samples make 44100 stereo frames, which is one second; counting samples
  // instead of frames would give two.
  AudioClip stereo("s", std::vector<std::int16_t>(44100 * 2, 0), 2, 44100);
  EXPECT_EQ(stereo.frameCount(), 44100u);
  EXPECT_FLOAT_EQ(stereo.length(), 1.0f);
}

TEST(AudioClip, BadFilesNameTheFileAndWhatWasExpected) {
  struct BadCase {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* expected;  // part of the message
  };
  std::vector<BadCase> cases;
  cases.push_back({"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "header: expected a RIFF/WAVE file"});
  cases.push_back({"empty", {}, "header: expected a RIFF/WAVE file"});
  {
    std::vector<std::uint8_t> f = WavBytes::Mono16(std::vector<std::int16_t>(100, 1), 22050);
    // 100 samples take 200 bytes. Cutting 50 off the end leaves 150, while the chunk's size field
    // still says 200.
    f.resize(f.size() - 50);
    cases.push_back({"truncated data", f, "data chunk: expected 200 bytes, found 150 (the file is truncated)"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Chunk("data", WavBytes::Le16({1, 2}));
    cases.push_back({"data before fmt", w.Finish(), "data chunk: expected a fmt chunk before the data"});
  }
  {
    WavBytes w = WithFmt(2, 1, 22050, 4);  // ADPCM
    w.Chunk("data", {1, 2});
    cases.push_back({"compressed", w.Finish(), "fmt chunk: expected 8/16/24/32-bit PCM or 32/64-bit float"});
  }
  {
    WavBytes w = WithFmt(1, 3, 22050, 16);
    w.Chunk("data", WavBytes::Le16({1, 2, 3}));
    cases.push_back({"three channels", w.Finish(), "fmt chunk: expected 1 or 2 channels, found 3"});
  }
  {
    WavBytes w = WithFmt(1, 2, 22050, 16);
    // Three 16-bit samples are 6 bytes, which is one and a half stereo frames of 4.
    w.Chunk("data", WavBytes::Le16({1, 2, 3}));
    cases.push_back({"half a stereo frame", w.Finish(), "data chunk: expected whole sample frames of 4 bytes"});
  }
  {
    WavBytes w = WithFmt(1, 1, 22050, 16);
    w.Chunk("data", {});
    cases.push_back({"no samples", w.Finish(), "data chunk: expected at least one sample frame"});
  }
  {
    // The format is valid here, so the error has to come from reaching the end of the file without
    // any data.
    WavBytes w = WithFmt(1, 1, 22050, 16);
    cases.push_back({"no data chunk", w.Finish(), "data chunk: expected a data chunk (none found)"});
  }
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // DataErrorOf returns an empty string when nothing is thrown, so a bad file that is accepted
    // fails both checks below.
    const std::string message = DataErrorOf([&] { (void)AudioClip::FromWav(c.file, "sounds/Bad.wav"); });
    // rfind from position 0 can match only at the start, so the message must begin with the file's
    // name.
    EXPECT_EQ(message.rfind("sounds/Bad.wav: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

using AudioClipFiles = TempFolder;

TEST_F(AudioClipFiles, LoadsFromDiskAndNamesAMissingFile) {
  const auto file = dir / "Blip.wav";
  const auto bytes = WavBytes::Mono16(std::vector<std::int16_t>(2205, 100), 22050);
  // Building the string from a byte range keeps the zero bytes that a WAV file contains.
  Write(file, std::string(bytes.begin(), bytes.end()));
  auto clip = AudioClip::Load(file);
  EXPECT_EQ(clip->name(), "Blip");
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  // The shared copy is decoded once and handed out again.
  EXPECT_EQ(AudioClip::Shared(file), AudioClip::Shared(dir / "." / "Blip.wav"));

  const auto missing = dir / "Missing.wav";
  const std::string message = DataErrorOf([&] { (void)AudioClip::Load(missing); });
  EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
}

// The web page's compressed sounds: Coin.ogg is assets/sounds/Coin.wav through oggenc.
TEST_F(AudioClipFiles, AnOggStandsInForTheWavItWasMadeFrom) {
  const std::filesystem::path source = RAMKART_SOURCE_DIR;
  const auto wav = AudioClip::Load(source / "assets/sounds/Coin.wav");
  std::filesystem::create_directories(dir / "sounds");
  // Only the .ogg is copied, so loading the .wav name from this folder cannot find a real WAV.
  std::filesystem::copy_file(source / "tests/engine/audio/data/Coin.ogg", dir / "sounds/Coin.ogg");

  // Asked for by its .wav name, as sounds.json names it.
  const auto ogg = AudioClip::Load(dir / "sounds/Coin.wav");
  EXPECT_EQ(ogg->name(), "Coin");
  EXPECT_EQ(ogg->channels(), wav->channels());
  EXPECT_EQ(ogg->sampleRate(), wav->sampleRate());
  EXPECT_EQ(ogg->frameCount(), wav->frameCount()) << "the same length, so game timing is the same";
  double error = 0.0, power = 0.0;
  for (std::size_t i = 0; i < wav->samples().size(); ++i) {
    // Worked out in double because a difference can reach 65535, whose square, about 4.29 billion,
    // does not fit a 32-bit int.
    const double d = static_cast<double>(ogg->samples()[i]) - wav->samples()[i];
    error += d * d;
    power += static_cast<double>(wav->samples()[i]) * wav->samples()[i];
  }
  // Lossy compression changes single samples, so the test compares energies: the summed squared
  // error must stay below 5% of the original's summed squares.
  EXPECT_LT(error, 0.05 * power) << "the same sound, within the compression's loss";

  // Bytes that are not Vorbis name the file.
  Write(dir / "sounds/Bad.ogg", "OggS but not really");
  const std::string message = DataErrorOf([&] { (void)AudioClip::Load(dir / "sounds/Bad.ogg"); });
  EXPECT_NE(message.find("Bad.ogg"), std::string::npos) << message;
}

}  // namespace
}  // namespace rk::test
