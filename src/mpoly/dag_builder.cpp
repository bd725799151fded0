#include "mpoly/dag_builder.hpp"

#include <stdexcept>

namespace gcd6::stub {

UINT64 pack(const std::vector<long>& e, long total) {
  const int n = static_cast<int>(e.size());
  const int w = pack_width(n);
  if (w == 0) return 0;
  long sum = 0;
  UINT64 m = 0;
  for (int i = 0; i < n; ++i) {
    const long k = e[static_cast<std::size_t>(i)];
    if (k < 0 || (w < 64 && static_cast<unsigned long>(k) >> w) != 0)
      throw std::invalid_argument("exponent does not fit its field");
    m |= static_cast<UINT64>(k) << ((n - 1 - i) * w);
    sum += k;
  }
  const long t = total >= 0 ? total : sum;
  const int top = n * w;  // < 64 for n >= 1; 0 for n = 0
  if (t < 0 || (top > 0 && (static_cast<unsigned long>(t) >> (64 - top)) != 0))
    throw std::invalid_argument("total degree does not fit");
  m |= static_cast<UINT64>(t) << top;
  return m;
}

std::vector<long> unpack(UINT64 m, int n) {
  std::vector<long> e(static_cast<std::size_t>(n), 0);
  const int w = pack_width(n);
  if (w == 0 || w == 64) return e;
  const UINT64 mask = (UINT64{1} << w) - 1;
  for (int i = 0; i < n; ++i)
    e[static_cast<std::size_t>(i)] = static_cast<long>((m >> ((n - 1 - i) * w)) & mask);
  return e;
}

long unpack_total(UINT64 m, int n) {
  const int w = pack_width(n);
  if (w == 0) return 0;
  return static_cast<long>(m >> (n * w));
}

UINT64* Dag::alloc(std::size_t words) {
  store_.emplace_back(new UINT64[words]);
  return store_.back().get();
}

UINT64 Dag::object(int id, const std::vector<UINT64>& words) {
  UINT64* o = alloc(words.size() + 1);
  o[0] = header(words.size() + 1, id);
  for (std::size_t i = 0; i < words.size(); ++i) o[i + 1] = words[i];
  return ref(o);
}

UINT64 Dag::blank_object(int id, std::size_t words) {
  UINT64* o = alloc(words + 1);
  o[0] = header(words + 1, id);
  return ref(o);
}

UINT64 Dag::variable(bool alt) {
  return object(alt ? kDagVariableAlt : kDagVariable, {imm(++serial_)});
}

UINT64 Dag::sequence(const std::vector<UINT64>& elems) { return object(kDagSequence, elems); }

UINT64 Dag::list(const std::vector<UINT64>& elems) { return list_of(sequence(elems)); }

UINT64 Dag::list_of(UINT64 word1) { return object(kDagList, {word1}); }

UINT64 Dag::int_list(const std::vector<long>& values) {
  std::vector<UINT64> w;
  w.reserve(values.size());
  for (long v : values) w.push_back(imm(v));
  return list(w);
}

UINT64 Dag::sum(const std::vector<std::pair<UINT64, UINT64>>& pairs) {
  std::vector<UINT64> w;
  for (const auto& [t, c] : pairs) {
    w.push_back(t);
    w.push_back(c);
  }
  return object(kDagSum, w);
}

UINT64 Dag::product(const std::vector<std::pair<UINT64, long>>& pairs) {
  std::vector<UINT64> w;
  for (const auto& [b, k] : pairs) {
    w.push_back(b);
    w.push_back(imm(k));
  }
  return object(kDagProduct, w);
}

UINT64 Dag::poly(UINT64 vars, const std::vector<Term>& terms) {
  std::vector<std::pair<UINT64, UINT64>> pairs;
  pairs.reserve(terms.size());
  for (const Term& t : terms) pairs.emplace_back(pack(t.exps), imm(t.coeff));
  return poly_words(vars, pairs);
}

UINT64 Dag::poly_words(UINT64 vars, const std::vector<std::pair<UINT64, UINT64>>& pairs) {
  std::vector<UINT64> w{vars};
  for (const auto& [m, c] : pairs) {
    w.push_back(m);
    w.push_back(c);
  }
  return object(kDagPoly, w);
}

}  // namespace gcd6::stub
