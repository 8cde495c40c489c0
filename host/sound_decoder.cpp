// libsndfile reads the sounds through its virtual I/O: coded WAVE data is
// presented as a RIFF WAVE file whose head (RIFF, fmt and data chunk heads)
// is made here and whose data chunk is the caller's stream, read in place.
#include "host/sound_decoder.h"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "host/little_endian.h"

namespace kolvo {
namespace {

// libsndfile, opened the first time a coded sound is decoded: most runs never
// decode one, and the library brings a chain of codec libraries with it that
// every start would otherwise load.
struct SndfileLibrary {
  decltype(&sf_open_virtual) open_virtual = nullptr;
  decltype(&sf_close) close = nullptr;
  decltype(&sf_readf_float) readf_float = nullptr;
  decltype(&sf_seek) seek = nullptr;
};

const SndfileLibrary* Sndfile() {
  static const SndfileLibrary* const library = []() -> const SndfileLibrary* {
#if defined(__EMSCRIPTEN__)
    // The browser build links the library in: there is nothing to open.
    static const SndfileLibrary linked{&sf_open_virtual, &sf_close, &sf_readf_float, &sf_seek};
    return &linked;
#endif
    // Never closed: decoders may live to the end of the run.
    void* handle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    static SndfileLibrary functions;
    if (handle != nullptr) {
      functions.open_virtual =
          reinterpret_cast<decltype(&sf_open_virtual)>(dlsym(handle, "sf_open_virtual"));
      functions.close = reinterpret_cast<decltype(&sf_close)>(dlsym(handle, "sf_close"));
      functions.readf_float =
          reinterpret_cast<decltype(&sf_readf_float)>(dlsym(handle, "sf_readf_float"));
      functions.seek = reinterpret_cast<decltype(&sf_seek)>(dlsym(handle, "sf_seek"));
    }
    if (functions.open_virtual == nullptr || functions.close == nullptr ||
        functions.readf_float == nullptr || functions.seek == nullptr) {
      std::fputs("kolvo: libsndfile (libsndfile1) is not installed, so coded sounds are silent\n",
                 stderr);
      return nullptr;
    }
    return &functions;
  }();
  return library;
}

}  // namespace


// The bytes libsndfile sees: a head of our own, then a body read in place.
struct SoundDecoder::State {
  std::vector<uint8_t> head;
  const uint8_t* body = nullptr;
  size_t body_size = 0;
  sf_count_t position = 0;
  SNDFILE* file = nullptr;

  sf_count_t Length() const { return static_cast<sf_count_t>(head.size() + body_size); }

  ~State() {
    if (file != nullptr) Sndfile()->close(file);
  }
};

namespace {

using State = SoundDecoder::State;

State& Of(void* user) { return *static_cast<State*>(user); }

sf_count_t VioLength(void* user) { return Of(user).Length(); }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  State& s = Of(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = s.position;
  if (whence == SEEK_END) base = s.Length();
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  s.position = target;  // past the end is allowed; reads there give nothing
  return s.position;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  State& s = Of(user);
  auto* out = static_cast<uint8_t*>(ptr);
  sf_count_t done = 0;
  while (done < count && s.position < s.Length()) {
    const auto at = static_cast<size_t>(s.position);
    const uint8_t* from;
    size_t available;
    if (at < s.head.size()) {
      from = s.head.data() + at;
      available = s.head.size() - at;
    } else {
      from = s.body + (at - s.head.size());
      available = s.body_size - (at - s.head.size());
    }
    const size_t n = std::min(available, static_cast<size_t>(count - done));
    std::memcpy(out + done, from, n);
    done += static_cast<sf_count_t>(n);
    s.position += static_cast<sf_count_t>(n);
  }
  return done;
}

// Samples are read as floats normalised to -1..1, which every decoder of the
// library yields (integer sources exactly: a 16-bit sample s reads as
// s / 32768), so that floating-point sources keep their loudness too.
int32_t ToSample(float f) {
  if (std::isnan(f)) return 0;
  const float scaled = f * 32768.0f;
  if (scaled <= -32768.0f) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<int32_t>(std::lrint(scaled));
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VioTell(void* user) { return Of(user).position; }

SF_VIRTUAL_IO g_vio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(tag[k]));
}


constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
// The RIFF size field is 32 bits, and the runtime's sounds hold at most
// 2^31 - 1 bytes.
constexpr size_t kMaxStream = 0x7FFFFF00;

}  // namespace

SoundDecoder::SoundDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

SoundDecoder::~SoundDecoder() = default;

namespace {

// Opens what `state` presents; fills the layout, or gives null.
SNDFILE* OpenState(State& state, SF_INFO& info) {
  std::memset(&info, 0, sizeof info);
  state.position = 0;
  const SndfileLibrary* library = Sndfile();
  if (library == nullptr) return nullptr;
  SNDFILE* file = library->open_virtual(&g_vio, SFM_READ, &info, &state);
  if (file == nullptr) return nullptr;
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    library->close(file);
    return nullptr;
  }
  return file;
}

int32_t BitsOf(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_ULAW: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}

}  // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::Start(std::unique_ptr<State> state, int* format) {
  SF_INFO info;
  state->file = OpenState(*state, info);
  if (state->file == nullptr) return nullptr;
  auto decoder = std::unique_ptr<SoundDecoder>(new SoundDecoder(std::move(state)));
  decoder->rate_ = info.samplerate;
  decoder->channels_ = info.channels;
  decoder->frames_ = info.frames;
  decoder->source_bits_ = BitsOf(info.format);
  *format = info.format;
  return decoder;
}

std::unique_ptr<SoundDecoder> SoundDecoder::OpenCoded(const uint8_t* header, size_t header_size,
                                                      const uint8_t* stream,
                                                      size_t stream_size) {
  if (header == nullptr || header_size < kWaveFormatHeaderSize) return nullptr;
  const size_t complete = kWaveFormatHeaderSize + ReadU16(header + 16);
  if (complete > header_size) return nullptr;
  const uint16_t tag = ReadU16(header);
  // PCM is no coded format; it never needs a decoder.
  if (tag == kTagPcm) return nullptr;
  if (stream == nullptr) stream_size = 0;
  stream_size = std::min(stream_size, kMaxStream);
  // Only whole blocks are decoded: a block cut short would decode to
  // samples that were never in the sound.
  const uint16_t block = ReadU16(header + 12);
  if (block > 1) stream_size -= stream_size % block;

  auto state = std::make_unique<State>();
  std::vector<uint8_t>& head = state->head;
  const size_t fmt_padded = complete + (complete & 1);
  head.reserve(12 + 8 + fmt_padded + 8);
  PutTag(head, "RIFF");
  PutU32(head, static_cast<uint32_t>(4 + 8 + fmt_padded + 8 + stream_size));
  PutTag(head, "WAVE");
  PutTag(head, "fmt ");
  PutU32(head, static_cast<uint32_t>(complete));
  const size_t fmt_at = head.size();
  head.resize(fmt_at + fmt_padded, 0);
  std::memcpy(head.data() + fmt_at, header, complete);
  PutTag(head, "data");
  PutU32(head, static_cast<uint32_t>(stream_size));
  state->body = stream;
  state->body_size = stream_size;

  int format = 0;
  auto decoder = Start(std::move(state), &format);
  if (decoder == nullptr) return nullptr;
  decoder->g711_ = tag == kTagALaw || tag == kTagMuLaw;
  return decoder;
}

std::unique_ptr<SoundDecoder> SoundDecoder::OpenFile(const uint8_t* file, size_t file_size) {
  if (file == nullptr || file_size == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->body = file;
  state->body_size = file_size;
  int format = 0;
  auto decoder = Start(std::move(state), &format);
  if (decoder == nullptr) return nullptr;
  const int sub = format & SF_FORMAT_SUBMASK;
  decoder->g711_ = sub == SF_FORMAT_ALAW || sub == SF_FORMAT_ULAW;
  return decoder;
}

int64_t SoundDecoder::Read(int32_t channels, int32_t bits, uint8_t* out, int64_t max_frames) {
  if (out == nullptr || max_frames <= 0 || (channels != 1 && channels != 2) ||
      (bits != 8 && bits != 16)) {
    return 0;
  }
  constexpr int64_t kChunk = 4096;
  const int32_t source = channels_;
  scratch_.resize(static_cast<size_t>(kChunk) * static_cast<size_t>(source));
  int64_t written = 0;
  while (written < max_frames) {
    const int64_t want = std::min(kChunk, max_frames - written);
    const sf_count_t got = Sndfile()->readf_float(state_->file, scratch_.data(), want);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = scratch_.data() + f * source;
      int32_t left;
      int32_t right;
      if (source == 1) {
        left = right = ToSample(frame[0]);
      } else if (channels == 2) {
        left = ToSample(frame[0]);
        right = ToSample(frame[1]);
      } else {
        int64_t sum = 0;
        for (int32_t c = 0; c < source; ++c) sum += ToSample(frame[c]);
        left = right = static_cast<int32_t>(sum / source);
      }
      const int64_t at = (written + f) * channels;
      if (bits == 16) {
        uint8_t* p = out + at * 2;
        p[0] = static_cast<uint8_t>(left);
        p[1] = static_cast<uint8_t>(left >> 8);
        if (channels == 2) {
          p[2] = static_cast<uint8_t>(right);
          p[3] = static_cast<uint8_t>(right >> 8);
        }
      } else {
        out[at] = SampleTo8Bits(left);
        if (channels == 2) out[at + 1] = SampleTo8Bits(right);
      }
    }
    written += got;
    if (got < want) break;
  }
  return written;
}

bool SoundDecoder::Seek(int64_t frame) {
  if (frame < 0) return false;
  return Sndfile()->seek(state_->file, frame, SEEK_SET) >= 0;
}

bool DecodeCodedSound(const uint8_t* header, size_t header_size, const uint8_t* stream,
                      size_t stream_size, int32_t channels, int32_t bits, size_t max_bytes,
                      std::vector<uint8_t>* pcm, int32_t* rate) {
  pcm->clear();
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
  std::unique_ptr<SoundDecoder> decoder =
      SoundDecoder::OpenCoded(header, header_size, stream, stream_size);
  if (decoder == nullptr) return false;
  *rate = decoder->samples_per_second();
  const size_t frame_bytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
  const size_t max_frames = max_bytes / frame_bytes;
  // The header's count first; a stream that decodes longer grows the buffer.
  size_t capacity = static_cast<size_t>(std::max<int64_t>(decoder->frames(), 0));
  capacity = std::min(std::max<size_t>(capacity, 4096), max_frames);
  pcm->resize(capacity * frame_bytes);
  size_t frames = 0;
  while (frames < max_frames) {
    if (frames == capacity) {
      capacity = std::min(max_frames, capacity * 2);
      pcm->resize(capacity * frame_bytes);
    }
    const int64_t got = decoder->Read(channels, bits, pcm->data() + frames * frame_bytes,
                                      static_cast<int64_t>(capacity - frames));
    if (got <= 0) break;
    frames += static_cast<size_t>(got);
  }
  pcm->resize(frames * frame_bytes);
  return true;
}

}  // namespace kolvo
