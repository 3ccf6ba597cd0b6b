// soundsynth: writes the game's sound clips as 16-bit mono WAV files.
//
//   soundsynth <out-dir>            write every clip into out-dir
//   soundsynth --check <dir>        compare the clips in dir with freshly made ones
//
// Every clip is made from oscillators, envelopes and seeded noise, so a run always writes the
// same files. The loops are made a little longer than their length and folded back onto their
// start, so the end runs seamlessly into the beginning.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
double Seconds(std::size_t i) { return static_cast<double>(i) / kRate; }

/// Topology-preserving state-variable filter: stable while the cutoff sweeps.
struct Filter {
  double ic1 = 0.0, ic2 = 0.0;
  struct Out {
    double low, band, high;
  };
  Out Process(double x, double cutoff, double q) {
    const double g = std::tan(kPi * std::clamp(cutoff, 10.0, kRate * 0.45) / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
  }
};

/// A sine oscillator whose frequency may change every sample without clicks.
struct Osc {
  double phase = 0.0;  // in cycles
  double Next(double hz) {
    const double v = std::sin(kTwoPi * phase);
    phase += hz / kRate;
    phase -= std::floor(phase);
    return v;
  }
  /// A band-limited-enough buzz: the first `harmonics` partials of a sawtooth.
  double NextSaw(double hz, int harmonics) {
    double v = 0.0;
    for (int n = 1; n <= harmonics && n * hz < kRate * 0.45; ++n) v += std::sin(kTwoPi * phase * n) / n;
    phase += hz / kRate;
    phase -= std::floor(phase);
    return v * 0.6;
  }
};

double Attack(double t, double seconds) { return std::min(1.0, t / seconds); }
double Decay(double t, double tau) { return std::exp(-t / tau); }
/// Exponential sweep from a to b over f in 0..1 (pitch-like parameters sound even that way).
double Sweep(double a, double b, double f) { return a * std::pow(b / a, std::clamp(f, 0.0, 1.0)); }

/// `seconds` of sound made sample by sample, in order: `sample(t)` is the value at time t.
template <typename Sample>
Buffer Render(double seconds, Sample&& sample) {
  Buffer out(Samples(seconds));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = sample(Seconds(i));
  return out;
}

/// Adds a sound that sounds from `start` until `end` (seconds; at the latest the end of `out`)
/// onto `out`; `sample(t)` is its value t seconds after its start.
template <typename Sample>
void Mix(Buffer& out, double start, double end, Sample&& sample) {
  for (std::size_t i = Samples(start); i < out.size() && Seconds(i) < end; ++i)
    out[i] += sample(Seconds(i) - start);
}

/// The same over the whole of `out`.
template <typename Sample>
void Mix(Buffer& out, Sample&& sample) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += sample(Seconds(i));
}

/// The end for a sound that rings on until the buffer ends.
constexpr double kToTheEnd = std::numeric_limits<double>::infinity();

class Synth {
 public:
  explicit Synth(std::uint64_t seed) : random_(seed) {}
  double Noise() { return random_.Value() * 2.0 - 1.0; }
  double Value() { return random_.Value(); }

 private:
  rk::Random random_;
};

// ---- the clips ---------------------------------------------------------------------------------

Buffer Coin(Synth&) {
  // Two quick notes a fourth apart; the second rings out.
  Osc a;
  return Render(0.4, [&](double t) {
    const bool first = t < 0.07;
    const double hz = first ? 987.77 : 1318.51;
    const double env = first ? Attack(t, 0.002) : Decay(t - 0.07, 0.09);
    const double s = a.Next(hz);
    return env * (0.55 * s + 0.45 * std::tanh(5.0 * s));
  });
}

Buffer Boost(Synth& syn) {
  // A rising whoosh: noise through a climbing band-pass over a climbing buzz.
  Filter f;
  Osc buzz;
  return Render(0.9, [&](double t) {
    const double p = t / 0.9;
    const double env = Attack(t, 0.15) * Decay(std::max(0.0, t - 0.35), 0.18);
    const double air = f.Process(syn.Noise(), Sweep(300.0, 4000.0, p * 1.2), 2.5).band;
    const double tone = buzz.NextSaw(Sweep(110.0, 440.0, p), 8);
    return env * (1.4 * air + 0.35 * tone);
  });
}

Buffer Crash(Synth& syn) {
  // A noise burst that darkens as it dies, over a low thump.
  Filter f;
  Osc thump;
  return Render(0.8, [&](double t) {
    const double noise = f.Process(syn.Noise(), Sweep(6000.0, 400.0, t / 0.5), 0.8).low;
    const double body = thump.Next(Sweep(130.0, 45.0, t / 0.25)) * Decay(t, 0.12);
    return Attack(t, 0.002) * (0.9 * noise * Decay(t, 0.16) + 0.9 * body);
  });
}

Buffer Explosion(Synth& syn) {
  // A long boom: low-passed noise closing down, a sub thump and scattered crackles.
  Filter f, crackleFilter;
  Osc sub;
  double crackle = 0.0;
  return Render(1.5, [&](double t) {
    const double rumble = f.Process(syn.Noise(), Sweep(2500.0, 150.0, t / 1.2), 1.1).low;
    const double boom = sub.Next(Sweep(90.0, 35.0, t / 0.6)) * Decay(t, 0.3);
    if (syn.Value() < 0.0025 * Decay(t, 0.5)) crackle = syn.Noise() > 0 ? 1.0 : -1.0;
    crackle *= 0.92;
    const double crack = crackleFilter.Process(crackle, 3000.0, 0.7).high;
    return Attack(t, 0.004) * (1.2 * rumble * Decay(t, 0.45) + 0.8 * boom + 0.5 * crack);
  });
}

Buffer Thud(Synth& syn, double seconds, double fromHz, double toHz, double click) {
  Filter f;
  Osc body;
  return Render(seconds, [&](double t) {
    const double tone = body.Next(Sweep(fromHz, toHz, t / 0.08)) * Decay(t, 0.07);
    const double hit = f.Process(syn.Noise(), 2500.0, 0.7).low * Decay(t, 0.012);
    return Attack(t, 0.001) * (tone + click * hit);
  });
}

Buffer Hit(Synth& syn) { return Thud(syn, 0.3, 160.0, 60.0, 0.8); }

Buffer HitOpponent(Synth& syn) {
  // A heavier thud with a metallic clank over it: karts bang together.
  Buffer out = Thud(syn, 0.45, 190.0, 70.0, 1.0);
  const double partials[] = {523.0, 1247.0, 1871.0, 2713.0};
  Mix(out, [&](double t) {
    double clank = 0.0;
    for (int k = 0; k < 4; ++k) clank += std::sin(kTwoPi * partials[k] * t) * Decay(t, 0.09 / (k + 1)) / (k + 1);
    return 0.5 * clank;
  });
  return out;
}

Buffer Drift(Synth& syn) {
  // A tyre squeal: a wobbling whistle inside a narrow band of noise.
  Filter f;
  Osc squeal;
  return Render(1.0, [&](double t) {
    const double env = Attack(t, 0.06) * std::min(1.0, (1.0 - t) / 0.3);
    const double hz = 1750.0 + 60.0 * std::sin(kTwoPi * 7.0 * t) + 150.0 * t;
    const double band = f.Process(syn.Noise(), hz, 9.0).band;
    return env * (0.45 * squeal.Next(hz) + 1.5 * band);
  });
}

Buffer Item(Synth& syn) {
  // A sparkling arpeggio up a major chord, each note ringing under the next.
  Buffer out(Samples(0.65));
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  for (int n = 0; n < 4; ++n) {
    Mix(out, 0.075 * n, kToTheEnd, [&](double t) {
      const double env = Attack(t, 0.003) * Decay(t, 0.12);
      const double hz = notes[n];
      return env * (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t) +
                    0.15 * std::sin(kTwoPi * 3.01 * hz * t));
    });
  }
  Filter f;
  Mix(out, [&](double t) { return 0.25 * f.Process(syn.Noise(), 7000.0, 3.0).band * Decay(t, 0.25); });
  return out;
}

Buffer RocketLaunch(Synth& syn) {
  // Ignition hiss, a whistle sweeping up as the rocket leaves, and a low roar under both.
  Filter hiss, roar;
  Osc whistle;
  return Render(1.2, [&](double t) {
    const double p = t / 1.2;
    const double env = Attack(t, 0.03) * Decay(std::max(0.0, t - 0.2), 0.35);
    const double n = syn.Noise();
    const double air = hiss.Process(n, Sweep(1500.0, 5000.0, p), 1.0).band;
    const double low = roar.Process(n, 300.0, 0.8).low;
    return env * (1.0 * air + 1.2 * low + 0.3 * whistle.Next(Sweep(500.0, 1800.0, p)));
  });
}

Buffer Water(Synth& syn) {
  // A splash of noise, then bubbles: short sine chirps that rise as they pop.
  Filter f;
  Buffer out = Render(0.7, [&](double t) {
    return f.Process(syn.Noise(), Sweep(5000.0, 800.0, t / 0.4), 0.9).low * Attack(t, 0.005) * Decay(t, 0.12);
  });
  for (int b = 0; b < 9; ++b) {
    const double start = 0.03 + syn.Value() * 0.45;
    const double hz = 500.0 + syn.Value() * 900.0;
    const double tau = 0.02 + syn.Value() * 0.03;
    const double amp = 0.25 + 0.35 * syn.Value();
    double phase = 0.0;
    Mix(out, start, start + 6.0 * tau, [&](double t) {
      phase += hz * (1.0 + 3.0 * t / tau * 0.3) / kRate;
      return amp * std::sin(kTwoPi * phase) * Attack(t, 0.002) * Decay(t, tau);
    });
  }
  return out;
}

Buffer Wood(Synth& syn) {
  // A knock: a few quickly damped wooden modes struck by a crack of noise.
  Filter f;
  const double modes[] = {420.0, 1130.0, 2270.0};
  const double taus[] = {0.05, 0.03, 0.015};
  return Render(0.3, [&](double t) {
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += std::sin(kTwoPi * modes[k] * t) * Decay(t, taus[k]) / (1.0 + 0.5 * k);
    const double crack = f.Process(syn.Noise(), 3500.0, 0.7).high * Decay(t, 0.008);
    return Attack(t, 0.0005) * (v + 0.9 * crack);
  });
}

Buffer Wrench(Synth& syn) {
  // A ratchet: a run of clicks, each a tick of noise ringing a few metallic partials.
  Buffer out(Samples(0.5));
  const double partials[] = {2450.0, 3710.0, 5130.0};
  Filter f;
  for (int c = 0; c < 6; ++c) {
    const double start = 0.02 + 0.065 * c;
    const double amp = c == 5 ? 1.0 : 0.7;
    Mix(out, start, start + 0.06, [&](double t) {
      double ring = 0.0;
      for (int k = 0; k < 3; ++k) ring += std::sin(kTwoPi * partials[k] * t) * Decay(t, 0.012 / (1.0 + 0.4 * k));
      return amp * (0.5 * ring + 0.8 * f.Process(syn.Noise(), 4000.0, 0.7).high * Decay(t, 0.003));
    });
  }
  return out;
}

Buffer AirWoosh(Synth& syn) {
  // Air rushing past: a band of noise that swells while its centre rises and falls.
  Filter f;
  return Render(0.8, [&](double t) {
    const double p = t / 0.8;
    const double env = std::sin(kPi * p) * std::sin(kPi * p);
    const double centre = p < 0.45 ? Sweep(350.0, 2400.0, p / 0.45) : Sweep(2400.0, 600.0, (p - 0.45) / 0.55);
    return env * f.Process(syn.Noise(), centre, 1.6).band;
  });
}

Buffer Bump(Synth& syn) {
  // Two karts rubbing: a soft low thud with a short rubbery squeak over it.
  Buffer out = Thud(syn, 0.28, 120.0, 70.0, 0.5);
  Osc squeak;
  Mix(out, [&](double t) {
    return 0.35 * squeak.Next(Sweep(900.0, 650.0, t / 0.12)) * Attack(t, 0.004) * Decay(t, 0.045);
  });
  return out;
}

Buffer RocketImpact(Synth& syn) {
  // A sharp blast: a bright crack into a short boom, shorter and tighter than the barrel's.
  Filter f, crack;
  Osc sub;
  return Render(0.9, [&](double t) {
    const double blast = f.Process(syn.Noise(), Sweep(5000.0, 250.0, t / 0.6), 1.0).low * Decay(t, 0.2);
    const double snap = crack.Process(syn.Noise(), 2500.0, 0.7).high * Decay(t, 0.015);
    const double boom = sub.Next(Sweep(120.0, 40.0, t / 0.4)) * Decay(t, 0.18);
    return Attack(t, 0.001) * (1.1 * blast + 0.8 * snap + 0.9 * boom);
  });
}

Buffer Lose(Synth&) {
  // A sad fall of three notes, the last one sagging in pitch.
  Buffer out(Samples(1.1));
  const double notes[] = {392.0, 349.2, 311.1};
  for (int n = 0; n < 3; ++n) {
    const double start = 0.22 * n;
    const double length = n == 2 ? 0.65 : 0.22;
    Osc o;
    Mix(out, start, start + length + 0.2, [&](double t) {
      const double hz = n == 2 ? Sweep(notes[n], notes[n] * 0.84, t / length) : notes[n];
      const double env = Attack(t, 0.01) * (t < length ? 1.0 : Decay(t - length, 0.05)) * Decay(t, 0.5);
      return env * o.NextSaw(hz, 5);
    });
  }
  return out;
}

/// Makes `seconds` of loop from a generator run a little longer, folding the tail over the head.
Buffer Fold(const std::function<double(double)>& sample, double seconds, double fadeSeconds) {
  const std::size_t n = Samples(seconds);
  const std::size_t fade = Samples(fadeSeconds);
  Buffer raw(n + fade);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = sample(Seconds(i));
  Buffer out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < fade; ++i) {
    const double w = static_cast<double>(i) / static_cast<double>(fade);
    out[i] = raw[i] * w + raw[n + i] * (1.0 - w);  // sample n - 1 runs on into raw[n] = out[0]
  }
  return out;
}

Buffer EngineLoop(Synth& syn) {
  // A low buzzy engine at idle-to-cruise; the game raises its pitch with speed. The firing
  // pulses (20 per second) and the buzz (80 Hz) repeat a whole number of times per loop.
  Filter f, hiss;
  Osc buzz, second;
  return Fold(
      [&](double t) {
        const double pulse = 0.65 + 0.35 * std::sin(kTwoPi * 20.0 * t);
        const double tone = buzz.NextSaw(80.0, 14) + 0.5 * second.NextSaw(160.0, 6);
        const double rough = f.Process(syn.Noise(), 400.0, 1.5).band;
        const double air = hiss.Process(syn.Noise(), 2500.0, 0.7).band;
        return pulse * (0.8 * std::tanh(1.6 * tone) + 0.5 * rough) + 0.05 * air;
      },
      1.0, 0.15);
}

Buffer ThrusterLoop(Synth& syn) {
  // A jet roar for fever mode: dark rumbling noise with a hiss on top and a slow swell.
  Filter low, high;
  Osc rumble;
  return Fold(
      [&](double t) {
        const double n = syn.Noise();
        const double swell = 0.85 + 0.15 * std::sin(kTwoPi * 3.0 * t);
        return swell * (1.3 * low.Process(n, 450.0, 0.9).low + 0.5 * high.Process(n, 4000.0, 1.2).band +
                        0.25 * rumble.Next(45.0));
      },
      1.0, 0.25);
}

// ---- writing ----------------------------------------------------------------------------------

struct ClipRecipe {
  const char* name;
  Buffer (*make)(Synth&);
  bool loop;
};

const ClipRecipe kClips[] = {
    {"Air_Woosh", AirWoosh, false},   {"Boost", Boost, false},
    {"Coin", Coin, false},            {"Crash", Crash, false},
    {"Drift", Drift, false},          {"Explosion", Explosion, false},
    {"Hit", Hit, false},              {"Hit_Opponent", HitOpponent, false},
    {"Item", Item, false},            {"Rocket_Launch", RocketLaunch, false},
    {"Water", Water, false},          {"Wood", Wood, false},
    {"Wrench", Wrench, false},        {"Engine_Loop", EngineLoop, true},
    {"Thruster_Loop", ThrusterLoop, true},
    {"Bump", Bump, false},            {"Rocket_Impact", RocketImpact, false},
    {"Lose", Lose, false},
};

/// Peak-normalises, removes any offset and softens the edges of a one-shot so it cannot click.
std::vector<std::int16_t> Finish(Buffer b, bool loop) {
  double mean = 0.0;
  for (double v : b) mean += v;
  mean /= static_cast<double>(b.size());
  for (double& v : b) v -= mean;
  if (!loop) {
    const std::size_t in = std::min(b.size(), Samples(0.001));
    const std::size_t out = std::min(b.size(), Samples(0.02));
    for (std::size_t i = 0; i < in; ++i) b[i] *= static_cast<double>(i) / static_cast<double>(in);
    for (std::size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
  }
  double peak = 0.0;
  for (double v : b) peak = std::max(peak, std::abs(v));
  const double gain = peak > 0.0 ? (loop ? 0.7 : 0.89) / peak : 0.0;
  std::vector<std::int16_t> pcm(b.size());
  for (std::size_t i = 0; i < b.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0, 1.0) * 32767.0));
  return pcm;
}

std::vector<std::int16_t> Make(const ClipRecipe& recipe, std::size_t index) {
  Synth synth(0x50D5EED0ULL + index);  // each clip its own seed: editing one leaves the others alone
  return Finish(recipe.make(synth), recipe.loop);
}

void PutU16(std::ofstream& out, std::uint32_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  out.write(b, 2);
}
void PutU32(std::ofstream& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

bool WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& pcm) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  PutU32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out.write("data", 4);
  PutU32(out, dataBytes);
  for (std::int16_t s : pcm) PutU16(out, static_cast<std::uint16_t>(s));
  return static_cast<bool>(out);
}

int Write(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (std::size_t i = 0; i < std::size(kClips); ++i) {
    const auto file = dir / (std::string(kClips[i].name) + ".wav");
    const auto pcm = Make(kClips[i], i);
    if (!WriteWav(file, pcm)) {
      std::fprintf(stderr, "soundsynth: cannot write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%-16s %5.2f s  %s\n", kClips[i].name, static_cast<double>(pcm.size()) / kRate, file.string().c_str());
  }
  return 0;
}

/// The committed clips must be what this program makes (within rounding of the maths library).
int Check(const std::filesystem::path& dir) {
  int bad = 0;
  for (std::size_t i = 0; i < std::size(kClips); ++i) {
    const auto file = dir / (std::string(kClips[i].name) + ".wav");
    const auto pcm = Make(kClips[i], i);
    try {
      const auto clip = rk::AudioClip::Load(file);
      int worst = 0;
      if (clip->samples().size() == pcm.size() && clip->sampleRate() == kRate && clip->channels() == 1) {
        for (std::size_t s = 0; s < pcm.size(); ++s) worst = std::max(worst, std::abs(clip->samples()[s] - pcm[s]));
      } else {
        worst = 1 << 16;
      }
      if (worst > 2) {
        std::fprintf(stderr, "soundsynth: %s differs from what the synthesiser makes; run soundsynth %s\n",
                     file.string().c_str(), dir.string().c_str());
        ++bad;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "soundsynth: %s\n", e.what());
      ++bad;
    }
  }
  std::printf("soundsynth: %zu clips checked, %d differ\n", std::size(kClips), bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") return Check(argv[2]);
  if (argc == 2 && argv[1][0] != '-') return Write(argv[1]);
  std::fprintf(stderr, "usage: soundsynth <out-dir> | soundsynth --check <dir>\n");
  return 2;
}
