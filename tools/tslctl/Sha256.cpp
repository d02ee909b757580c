/*
 * Computes SHA-256 over bytes given in pieces and over files read from a folder. Update cuts its
 * input into 64-byte blocks and keeps a remainder of fewer than 64 bytes in buffer_; Blocks folds
 * whole blocks into state_, with the processor's SHA instructions if the constructor found them,
 * else through PortableBlock. HexDigest pads by way of Update, so it changes the state and must
 * come last. DigestFile feeds a file through the same path in chunks and counts the bytes it
 * hashed.
 */
#include "tslctl/Sha256.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "tslctl/BackupFolder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define TSLCTL_SHA_EXTENSIONS 1
#endif

namespace tslctl {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#ifdef TSLCTL_SHA_EXTENSIONS
// A backup's files are read again for their checksums; the processor's SHA instructions make that
// several times cheaper than the portable rounds below.
bool HasShaExtensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // ShaExtensionBlocks also shuffles and blends with SSSE3 and SSE4.1, so both are required. The
  // next query overwrites the registers, so these bits are taken out first.
  const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & (1u << 29)) != 0;
}

// The attribute lets these instructions compile in a build for a plainer processor, so the call
// must stay behind the run-time check that sets accelerated_.
__attribute__((target("sha,sse4.1,ssse3"))) void ShaExtensionBlocks(std::uint32_t* state, const unsigned char* p,
                                                                     std::size_t count) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // The instructions keep the state as ABEF and CDGH.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // The names run from the highest lane to the lowest. 0xB1 swaps neighbours, dcba to cdab, and
  // 0x1B reverses, hgfe to efgh; the upper half of efgh then joins the lower half of cdab as abef,
  // and the other halves make cdgh.
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count > 0; --count, p += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
    for (int i = 0; i < 16; ++i) {
      __m128i& words = w[i % 4];
      if (i < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), byteSwap);
      } else {
        // w[i-4] is the slot itself; w[i-3], w[i-2] and w[i-1] follow it round the ring.
        __m128i next = _mm_sha256msg1_epu32(words, w[(i + 1) % 4]);
        // The shift across two slots yields w[t-7] for each of the four new words; it must be
        // added before msg2 completes them.
        next = _mm_add_epi32(next, _mm_alignr_epi8(w[(i + 3) % 4], w[(i + 2) % 4], 4));
        words = _mm_sha256msg2_epu32(next, w[(i + 3) % 4]);
      }
      __m128i k = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * i)));
      // Each instruction does two rounds with the low two words of k and returns the new ABEF,
      // while the old ABEF serves as the new CDGH. The variables thus trade roles and are back in
      // place after the second call, for which 0x0E brings the upper two words down.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      k = _mm_shuffle_epi32(k, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

CSha256::CSha256(Way way)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
#ifdef TSLCTL_SHA_EXTENSIONS
  static const bool available = HasShaExtensions();
  accelerated_ = way == Way::Best && available;
#else
  (void)way;
#endif
}

void CSha256::Blocks(const unsigned char* data, std::size_t count) {
#ifdef TSLCTL_SHA_EXTENSIONS
  if (accelerated_) {
    ShaExtensionBlocks(state_.data(), data, count);
    return;
  }
#endif
  for (; count > 0; --count, data += 64) PortableBlock(data);
}

void CSha256::PortableBlock(const unsigned char* p) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Big-endian words whatever the host's order; the cast before the shift keeps a byte of 0x80
    // or more from overflowing int at << 24.
    w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 | std::uint32_t(p[4 * i + 2]) << 8 |
           std::uint32_t(p[4 * i + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void CSha256::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  length_ += size;
  if (buffered_ > 0) {
    // Tops up a waiting partial block. With 10 bytes buffered and 200 given, 54 complete it, the
    // remaining 146 make two whole blocks, and 18 wait for the next call.
    const std::size_t take = std::min(size, buffer_.size() - buffered_);
    std::copy(bytes, bytes + take, buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
    buffered_ += take;
    bytes += take;
    size -= take;
    if (buffered_ < buffer_.size()) return;
    Blocks(buffer_.data(), 1);
    buffered_ = 0;
  }
  // Whole blocks straight from the caller's bytes; the rest waits in the buffer.
  Blocks(bytes, size / buffer_.size());
  bytes += size - size % buffer_.size();
  size %= buffer_.size();
  std::copy(bytes, bytes + size, buffer_.begin());
  buffered_ = size;
}

std::string CSha256::HexDigest() {
  // Taken before the padding, since Update adds the padding to length_ too.
  const std::uint64_t bits = length_ * 8;
  const unsigned char one = 0x80;
  Update(&one, 1);
  const unsigned char zeros[64] = {};
  // Fills up to byte 56 so that the 8 length bytes end a block. After "abc" and 0x80, 4 bytes are
  // buffered and 52 zeros follow; with 60 buffered, 60 zeros run over into a further block.
  Update(zeros, (56 + 64 - buffered_) % 64);
  unsigned char tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  Update(tail, 8);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : state_) {
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 0xF];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes, CSha256::Way way) {
  CSha256 sha(way);
  sha.Update(bytes.data(), bytes.size());
  return sha.HexDigest();
}

bool DigestFile(const std::filesystem::path& dir, const std::string& name, FileDigest& digest, std::string& problem) {
  const CFolderFile file(dir, name);
  if (!file) {
    problem = file.Problem();
    return false;
  }
  CSha256 sha;
  std::uintmax_t size = 0;
  const std::unique_ptr<unsigned char[]> chunk(new unsigned char[1 << 16]);
  for (;;) {
    const ssize_t got = ::read(file.Fd(), chunk.get(), 1 << 16);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("it cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    sha.Update(chunk.get(), static_cast<std::size_t>(got));
    size += static_cast<std::uintmax_t>(got);
  }
  // Set after the whole file was read, so a failure leaves digest as it was; size counts the bytes
  // hashed, not what the file system reports.
  digest.size = size;
  digest.sha256 = sha.HexDigest();
  return true;
}

bool DigestFile(const std::filesystem::path& path, FileDigest& digest) {
  std::string problem;
  return DigestFile(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
                    path.filename().string(), digest, problem);
}

}  // namespace tslctl
