/*
 * Turns the bytes of a sound file into a SoundRecord. A WAVE file is scanned for its format and
 * data chunks; 8 and 16-bit PCM is then copied, PCM of other sizes goes through the decoder, and
 * other codings are stored behind a rebuilt format header. A file that is no WAVE goes to the
 * decoder whole. The record is filled only after the checks have passed, so a failure leaves it as
 * it was.
 */
#include "tools/builder/wav_import.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/little_endian.h"
#include "host/sound_decoder.h"

namespace kolvo::builder {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// SOUND records count their data in 32 bits; sounds hold at most 2^31 - 1 bytes.
constexpr size_t kMaxSoundBytes = 0x7FFFFFFC;

// The size test comes first because the comparisons read up to byte 12. Bytes 4 to 7, the RIFF
// size, are not looked at.
bool IsWave(const std::vector<uint8_t>& file) {
  return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
         std::memcmp(file.data() + 8, "WAVE", 4) == 0;
}

// The whole file through the decoder, as 16-bit PCM (8-bit when the source
// has 8-bit PCM samples) in its own channels and rate.
bool DecodeToPcm(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error) {
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::OpenFile(file.data(), file.size());
  if (decoder == nullptr) {
    *error = "not a sound file that can be read (WAVE, AIFF, FLAC, Ogg, MP3, ...)";
    return false;
  }
  const int32_t channels = decoder->channels();
  if (channels > 2) {
    *error = "sounds have 1 or 2 channels (this one has " + std::to_string(channels) + ")";
    return false;
  }
  const int32_t bits = decoder->source_is_8_bit_pcm() ? 8 : 16;
  const size_t frame = static_cast<size_t>(channels * bits / 8);
  std::vector<uint8_t> pcm;
  size_t frames = 0;
  // For 16-bit stereo a frame is 4 bytes, which allows 536870911 frames.
  const size_t max_frames = kMaxSoundBytes / frame;
  while (frames < max_frames) {
    // The buffer grows by up to 65536 frames a round and each read lands behind the frames already
    // there. The last round is clipped so that the limit is never passed.
    const size_t chunk = std::min<size_t>(65536, max_frames - frames);
    pcm.resize((frames + chunk) * frame);
    const int64_t got = decoder->Read(channels, bits, pcm.data() + frames * frame, static_cast<int64_t>(chunk));
    if (got <= 0) break;
    frames += static_cast<size_t>(got);
  }
  // A sound that just reaches the limit is refused too, since the loop stopped without seeing its
  // end.
  if (frames == max_frames) {
    *error = "the sound is longer than a sound can be (2 GB of samples)";
    return false;
  }
  // Drops the part of the last chunk that the decoder did not fill.
  pcm.resize(frames * frame);
  sound->rate = static_cast<uint32_t>(decoder->samples_per_second());
  sound->format_tag = kFormatPcm;
  sound->channels = static_cast<uint8_t>(channels);
  sound->bits = static_cast<uint8_t>(bits);
  sound->data = std::move(pcm);
  return true;
}

}  // namespace

bool ParseWav(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error) {
  const uint8_t* b = file.data();
  size_t size = file.size();
  if (!IsWave(file)) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  size_t fmt_size = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t at = 12;
  // A chunk header takes 8 bytes; fewer left over at the end are ignored. The condition also keeps
  // the subtraction for the available bytes from wrapping.
  while (at + 8 <= size) {
    uint32_t chunk_size = ReadU32(b + at + 4);
    size_t body = at + 8;
    size_t available = size - body;
    // A data chunk cut short (a stream that was never finalised) keeps what is there.
    size_t length = chunk_size <= available ? chunk_size : available;
    // The first chunk of each kind counts; later duplicates are skipped.
    if (std::memcmp(b + at, "fmt ", 4) == 0 && !fmt) {
      fmt = b + body;
      fmt_size = length;
    } else if (std::memcmp(b + at, "data", 4) == 0 && !data) {
      data = b + body;
      data_size = length;
    }
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
    at = body + length + (length & 1);
  }
  if (!fmt || fmt_size < 16) {
    *error = "the WAVE file has no format chunk";
    return false;
  }
  if (!data) {
    *error = "the WAVE file has no data chunk";
    return false;
  }
  uint16_t tag = ReadU16(fmt);
  uint16_t channels = ReadU16(fmt + 2);
  uint32_t rate = ReadU32(fmt + 4);
  uint16_t bits = ReadU16(fmt + 14);
  // A 16-byte format chunk has no field for the count of extra bytes, so it counts as having none.
  uint16_t extra = fmt_size >= 18 ? ReadU16(fmt + 16) : 0;
  // The extra bytes are copied from offset 18 later on, so they must lie inside the chunk.
  if (fmt_size >= 18 && 18u + extra > fmt_size) {
    *error = "the format chunk is shorter than its extra bytes";
    return false;
  }
  // The 22 extra bytes are 2 of valid bits, 4 of channel mask and 16 of GUID, which puts the GUID
  // at offset 24. Other subformats keep the extensible tag and are stored as coded sounds.
  if (tag == kFormatExtensible && extra >= 22 && ReadU16(fmt + 24) == kFormatPcm) {
    tag = kFormatPcm;  // the subformat GUID starts with the plain format tag
  }
  // The record holds the channel count and the sample size in one byte each, hence the limit of
  // 255.
  if (channels < 1 || channels > 255 || bits > 255 || rate == 0) {
    *error = "unsupported channel count, sample size or rate";
    return false;
  }
  if (tag == kFormatPcm) {
    if (channels > 2) {
      *error = "sounds have 1 or 2 channels (this one has " + std::to_string(channels) + ")";
      return false;
    }
    // PCM sounds have 8 or 16 bits: other sample sizes become 16-bit PCM.
    if (bits != 8 && bits != 16) return DecodeToPcm(file, sound, error);
    sound->rate = rate;
    sound->format_tag = kFormatPcm;
    sound->channels = static_cast<uint8_t>(channels);
    sound->bits = static_cast<uint8_t>(bits);
    // A partial frame at the end is cut off: 10 bytes of 16-bit stereo, at 4 bytes a frame, keep
    // 8.
    size_t frame = static_cast<size_t>(bits / 8) * channels;
    sound->data.assign(data, data + (data_size / frame) * frame);
    return true;
  }
  // The header is stored in the same data as the stream, so it counts towards the limit.
  if (18u + extra + data_size > kMaxSoundBytes) {
    *error = "the sound is longer than a sound can be (2 GB)";
    return false;
  }
  sound->rate = rate;
  sound->format_tag = tag;
  sound->channels = static_cast<uint8_t>(channels);
  sound->bits = static_cast<uint8_t>(bits);
  // Coded formats: the complete WAVEFORMATEX (18 bytes plus its extra bytes), then the stream.
  sound->data.assign(fmt, fmt + 16);
  // The count is written out rather than copied, low byte first, because a 16-byte format chunk
  // lacks it. Such a chunk gets two zero bytes here, so the stream starts at 18 plus the extra
  // bytes in either case.
  sound->data.push_back(static_cast<uint8_t>(extra));
  sound->data.push_back(static_cast<uint8_t>(extra >> 8));
  if (extra > 0) sound->data.insert(sound->data.end(), fmt + 18, fmt + 18 + extra);
  sound->data.insert(sound->data.end(), data, data + data_size);
  return true;
}

// A WAVE file that ParseWav refuses is not tried again with the decoder; its error stands.
bool ImportSoundFile(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error) {
  if (IsWave(file)) return ParseWav(file, sound, error);
  return DecodeToPcm(file, sound, error);
}

}  // namespace kolvo::builder
