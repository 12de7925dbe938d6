// SHA-256 (FIPS 180-4), for certificate fingerprints.
#ifndef QUORBINET_PROTOCOLS_SHA256_H
#define QUORBINET_PROTOCOLS_SHA256_H

#include <array>
#include <cstddef>

std::array<unsigned char, 32> Sha256(const unsigned char* bytes, std::size_t length);

#endif
