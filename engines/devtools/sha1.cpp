/*
 * Hashes a whole byte string in one call. Sha1 runs CompressBlock over the full 64-byte blocks
 * where they lie, then over a padded copy of what is left. The five-word state is all that passes
 * from block to block, so the blocks must go through in order.
 */
#include "engines/devtools/sha1.h"

#include <cstdint>

namespace devtools {

namespace {

std::uint32_t RotateLeft(std::uint32_t value, int bits)
{
    // bits must be 1 to 31: with 0 the right shift would be by 32, which is undefined. The callers
    // here pass 1, 5 and 30.
    return (value << bits) | (value >> (32 - bits));
}

void CompressBlock(const unsigned char* block, std::uint32_t state[5])
{
    std::uint32_t words[80];
    for (int index = 0; index < 16; ++index) {
        words[index] = std::uint32_t(block[index * 4]) << 24 | std::uint32_t(block[index * 4 + 1]) << 16 |
                       std::uint32_t(block[index * 4 + 2]) << 8 | std::uint32_t(block[index * 4 + 3]);
    }
    // Each word is built from earlier ones, at the nearest three back, so the array has to be
    // filled upwards.
    for (int index = 16; index < 80; ++index)
        words[index] = RotateLeft(words[index - 3] ^ words[index - 8] ^ words[index - 14] ^ words[index - 16], 1);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int index = 0; index < 80; ++index) {
        std::uint32_t mixed, constant;
        if (index < 20) {
            mixed = (b & c) | (~b & d);
            constant = 0x5A827999u;
        } else if (index < 40) {
            mixed = b ^ c ^ d;
            constant = 0x6ED9EBA1u;
        } else if (index < 60) {
            mixed = (b & c) | (b & d) | (c & d);
            constant = 0x8F1BBCDCu;
        } else {
            mixed = b ^ c ^ d;
            constant = 0xCA62C1D6u;
        }
        const std::uint32_t next = RotateLeft(a, 5) + mixed + e + constant + words[index];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    // Added to the state, not stored over it, so that the blocks before still count in the digest.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

std::string Sha1(const std::string& bytes)
{
    std::uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    // 150 bytes give whole = 128, which leaves 22 for the tail.
    const std::size_t whole = bytes.size() / 64 * 64;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t offset = 0; offset < whole; offset += 64)
        CompressBlock(data + offset, state);

    // The tail, a 1 bit, zeros, and the length in bits as a big-endian
    // 64-bit number: one block, or two when the tail leaves no room.
    unsigned char tail[128] = {};
    const std::size_t left = bytes.size() - whole;
    for (std::size_t index = 0; index < left; ++index)
        tail[index] = data[whole + index];
    tail[left] = 0x80;
    // The 0x80 and the length take 9 bytes: 55 left over just fill one block, 56 need a second.
    const std::size_t tailSize = left < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The lowest byte goes last: a 3-byte input is 24 bits, so tail[63] is 24.
    for (int index = 0; index < 8; ++index)
        tail[tailSize - 1 - index] = static_cast<unsigned char>(bits >> (8 * index));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        CompressBlock(tail + offset, state);

    std::string digest(20, '\0');
    // Byte 5, for example, is state[1] shifted right by 16.
    for (int index = 0; index < 20; ++index)
        digest[index] = static_cast<char>(state[index / 4] >> (24 - 8 * (index % 4)));
    return digest;
}

}  // namespace devtools
