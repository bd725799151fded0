// The field of the Kronecker substitution (p = 29 * 2^57 + 1) and its discrete logarithms.
//
// p = 29 * 2^57 + 1, so p - 1 = 2^57 * 29 and a logarithm in base a primitive root splits, by
// Pohlig-Hellman, into one in the subgroup of order 2^57 (found eight bits at a time against a
// table of 256 powers) and one in the subgroup of order 29 (a table of 29 powers); the two are
// joined by the Chinese remainder theorem. Every product is the library's reciprocal product.
//
// Shared by the gcd6 program (app/) and bench/chain.cpp; header-only, internal to both.
#pragma once

#include <gcd6.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace kron {

using u64 = std::uint64_t;

inline constexpr u64 kPrime = (29ULL << 57) + 1;  // 4179340454199820289
inline constexpr u64 kTwoPower = 57;              // p - 1 = 2^57 * 29
inline constexpr u64 kOddPart = 29;

// The smallest primitive root of kPrime: g with g^((p-1)/2) != 1 and g^((p-1)/29) != 1.
inline u64 primitive_root() {
  const recip_t R = recip1(kPrime);
  const long p = static_cast<long>(kPrime);
  for (long g = 2;; ++g) {
    if (powmodP64s(g, (p - 1) / 2, p, R) != 1 && powmodP64s(g, (p - 1) / 29, p, R) != 1)
      return static_cast<u64>(g);
  }
}

// Logarithms in base a fixed primitive root g of kPrime. below() also needs the table of
// shifted unwinding factors (57 x 256 words, most of the set-up time), made only when `bounded`.
class DiscreteLog {
 public:
  explicit DiscreteLog(u64 g, bool bounded = false) : R_(recip1(kPrime)) {
    const long p = static_cast<long>(kPrime);
    // Order 2^57 part: base b = g^29; gamma = b^(2^49) has order 2^8.
    const u64 b = pow(g, kOddPart);
    const u64 gamma = pow(b, u64{1} << (kTwoPower - kDigit));
    table2_.resize(kRadix);
    u64 v = 1;
    for (u64 j = 0; j < kRadix; ++j) {
      table2_[j] = {v, static_cast<unsigned>(j)};
      v = mul(v, gamma);
    }
    std::sort(table2_.begin(), table2_.end());
    // unwind_[j][d] = b^(-(d << 8j)), to strip a found digit from the running value.
    const u64 binv = static_cast<u64>(modinv64s(static_cast<long>(b), p));
    u64 step = binv;  // b^(-(2^(8j)))
    for (u64 j = 0; j < kDigits; ++j) {
      auto& row = unwind_[j];
      row[0] = 1;
      for (u64 d = 1; d < kRadix; ++d) row[d] = mul(row[d - 1], step);
      for (u64 s = 0; s < kDigit; ++s) step = mul(step, step);
    }
    // shifted_[s][d] = b^(-(d << s)).
    if (bounded) shifted_.resize(kTwoPower);
    u64 unit = binv;  // b^(-(2^s))
    for (u64 sh = 0; sh < shifted_.size(); ++sh) {
      auto& row = shifted_[sh];
      row[0] = 1;
      for (u64 d = 1; d < kRadix; ++d) row[d] = mul(row[d - 1], unit);
      unit = mul(unit, unit);
    }
    // Order 29 part: base g^(2^57).
    const u64 c = pow(g, u64{1} << kTwoPower);
    u64 w = 1;
    for (u64 j = 0; j < kOddPart; ++j) {
      table29_[j] = w;
      w = mul(w, c);
    }
    // 2^57 mod 29 and its inverse mod 29, for the Chinese remainder step.
    const u64 t = (u64{1} << kTwoPower) % kOddPart;
    for (u64 k = 1; k < kOddPart; ++k)
      if (t * k % kOddPart == 1) inv_two_power_ = k;
  }

  // The e in [0, 2^below) with g^e = h, knowing e = low mod 2^bits, or p - 1 when no such e
  // has h^29 = g^(29 e). Pre: 0 < h < p; bits <= below <= 57. With e below 2^57 the part of
  // order 29 needs no digits (the caller knows e is below 2^below or h is no value it can use);
  // the squares of h^29 are formed once, and each digit's power comes from them and the
  // digits below it by a table of shifted unwinding factors. Pre: made with `bounded`.
  u64 below(u64 h, int below_bits, u64 low, int bits) const {
    assert(!shifted_.empty());
    const u64 B = static_cast<u64>(below_bits);
    const u64 skip = static_cast<u64>(bits) / kDigit;  // whole digits known
    u64 sq[kTwoPower];
    sq[0] = pow(h, kOddPart);
    const u64 top = B > skip * kDigit ? kTwoPower - skip * kDigit -
                                            std::min<u64>(kDigit, kTwoPower - skip * kDigit)
                                      : 0;
    for (u64 s = 1; s <= top; ++s) sq[s] = mul(sq[s - 1], sq[s - 1]);
    u64 x = 0, digits[kDigits] = {};
    u64 j = 0, done = 0;
    for (; j < skip; ++j, done += kDigit) digits[j] = (low >> done) & (kRadix - 1);
    for (; done < B; ++j) {
      const u64 width = std::min<u64>(kDigit, kTwoPower - done);
      const u64 m = kTwoPower - done - width;
      u64 z = sq[m];
      for (u64 i = 0; i < j; ++i) z = mul(z, shifted_[kDigit * i + m][digits[i]]);
      auto it = std::lower_bound(table2_.begin(), table2_.end(), std::pair<u64, unsigned>{z, 0});
      if (it == table2_.end() || it->first != z) return kPrime - 1;
      digits[j] = static_cast<u64>(it->second) >> (kDigit - width);
      done += width;
    }
    // Every digit above is 0 exactly when unwinding the digits found leaves 1.
    u64 y = sq[0];
    for (u64 i = 0; i < j; ++i) {
      x |= digits[i] << (kDigit * i);
      y = mul(y, shifted_[kDigit * i][digits[i]]);
    }
    if (y != 1 || (B < 64 && (x >> B) != 0)) return kPrime - 1;
    return x;
  }

  // The e in [0, p - 1) with g^e = h. Pre: 0 < h < p.
  u64 operator()(u64 h) const {
    // e mod 2^57: y = h^29 lies in the subgroup of order 2^57 generated by b = g^29.
    u64 y = pow(h, kOddPart);
    u64 x = 0;
    for (u64 j = 0, done = 0; done < kTwoPower; ++j) {
      const u64 width = std::min<u64>(kDigit, kTwoPower - done);
      u64 z = y;
      for (u64 s = 0; s < kTwoPower - done - width; ++s) z = mul(z, z);
      // z = gamma^(digit << (8 - width)).
      auto it = std::lower_bound(table2_.begin(), table2_.end(), std::pair<u64, unsigned>{z, 0});
      const u64 digit = static_cast<u64>(it->second) >> (kDigit - width);
      x |= digit << done;
      y = mul(y, unwind_[j][digit]);
      done += width;
    }
    // e mod 29: h^(2^57) in the subgroup of order 29.
    u64 z = h;
    for (u64 s = 0; s < kTwoPower; ++s) z = mul(z, z);
    u64 r = 0;
    while (table29_[r] != z) ++r;
    // e = x + 2^57 * k with k = (r - x) / 2^57 mod 29.
    const u64 k = (r + kOddPart - x % kOddPart) % kOddPart * inv_two_power_ % kOddPart;
    return x + (k << kTwoPower);
  }

 private:
  static constexpr u64 kDigit = 8;
  static constexpr u64 kRadix = u64{1} << kDigit;
  static constexpr u64 kDigits = (kTwoPower + kDigit - 1) / kDigit;

  u64 mul(u64 a, u64 b) const { return mulrec64(a, b, R_); }
  u64 pow(u64 a, u64 n) const {
    return static_cast<u64>(
        powmodP64s(static_cast<long>(a), static_cast<long>(n), static_cast<long>(kPrime), R_));
  }

  recip_t R_;
  std::vector<std::pair<u64, unsigned>> table2_;
  u64 unwind_[kDigits][kRadix];
  std::vector<std::array<u64, kRadix>> shifted_;
  u64 table29_[kOddPart];
  u64 inv_two_power_ = 0;
};

}  // namespace kron
