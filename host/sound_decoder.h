#pragma once
// Decoding of coded sound data into PCM: coded WAVE data (IMA and MS ADPCM,
// GSM 6.10, A-law, u-law, MPEG in WAVE, ...) given as its format header and
// its stream, and whole sound files (any WAVE, AIFF, FLAC, ... that the
// decoding library reads) given as their bytes. Everything stays in memory;
// no file is opened. The decoding library's own headers stay inside this
// layer.
//
// PCM here is the runtime's layout: 8-bit samples unsigned, 16-bit samples
// signed little-endian, stereo interleaved left first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvo {

// The smallest complete format header (a WAVEFORMATEX without extra bytes).
constexpr size_t kWaveFormatHeaderSize = 18;

class SoundDecoder {
 public:
  // Coded WAVE data: `header` is the complete format header (18 bytes plus
  // the extra-bytes count at its offset 16; more bytes are not passed on),
  // `stream` the coded bytes after it. The header is copied; the stream is
  // read in place and must outlive the decoder. Null when the format is not
  // one that can be decoded or the header is damaged.
  static std::unique_ptr<SoundDecoder> OpenCoded(const uint8_t* header, size_t header_size,
                                                 const uint8_t* stream, size_t stream_size);
  // A whole sound file in memory, read in place (it must outlive the
  // decoder). Null when it is no sound file the library reads.
  static std::unique_ptr<SoundDecoder> OpenFile(const uint8_t* file, size_t file_size);

  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // The source's own layout.
  int32_t samples_per_second() const { return rate_; }
  int32_t channels() const { return channels_; }
  // Frames the source holds, as its header says (the decoded count can be
  // smaller when the stream is cut short).
  int64_t frames() const { return frames_; }
  // Bits of a source sample when the source is plain PCM or G.711 (8, 16,
  // 24, 32), 0 otherwise (coded and floating-point sources).
  int32_t source_bits() const { return source_bits_; }
  // The source holds 8-bit PCM samples (signed or unsigned).
  bool source_is_8_bit_pcm() const { return source_bits_ == 8 && !g711_; }

  // Decodes up to `max_frames` frames from the current position into `out`
  // as `channels` (1 or 2) of `bits` (8 or 16). One source channel feeds both
  // sides; more source channels than wanted are averaged into mono, or the
  // first two are kept for stereo. Returns the frames written; 0 at the end
  // of the stream or on a decoding error.
  int64_t Read(int32_t channels, int32_t bits, uint8_t* out, int64_t max_frames);
  // Moves to `frame` of the decoded stream; false when the source cannot seek.
  bool Seek(int64_t frame);

  struct State;

 private:
  explicit SoundDecoder(std::unique_ptr<State> state);
  // Opens the bytes `state` presents and takes the stream's shape from them; null
  // when they do not open. `format` receives the library's format word.
  static std::unique_ptr<SoundDecoder> Start(std::unique_ptr<State> state, int* format);

  std::unique_ptr<State> state_;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  int64_t frames_ = 0;
  int32_t source_bits_ = 0;
  bool g711_ = false;
  std::vector<float> scratch_;
};

// Decodes the whole coded stream into `pcm` (replacing its contents) as
// `channels` of `bits` at the source's rate, which goes to `rate`. At most
// `max_bytes` bytes are produced. False, with `pcm` left empty, when the
// format cannot be decoded.
bool DecodeCodedSound(const uint8_t* header, size_t header_size, const uint8_t* stream,
                      size_t stream_size, int32_t channels, int32_t bits, size_t max_bytes,
                      std::vector<uint8_t>* pcm, int32_t* rate);

// A 16-bit sample as an unsigned 8-bit one: (sample + 32896) / 256, limited
// to 255, that is (sample + 32768) / 256 rounded to nearest with halves up.
inline uint8_t SampleTo8Bits(int32_t sample) {
  const int32_t value = (sample + 32896) >> 8;
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}

}  // namespace kolvo
