// Reading and writing polynomials as text.
#include "mpoly/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>

namespace gcd6::mpoly {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
// One variable of a monomial and its exponent, in 12 bytes (the exponent as two halves), ordered by
// variable, then exponent.
struct Factor {
  u32 var = 0, lo = 0, hi = 0;
  Factor() = default;
  Factor(u32 v, Exp e) : var(v), lo(static_cast<u32>(e)), hi(static_cast<u32>(e >> 32)) {}
  Exp exp() const { return Exp{hi} << 32 | lo; }
  void set(Exp e) { *this = Factor(var, e); }
  friend bool operator==(const Factor& a, const Factor& b) {
    return a.var == b.var && a.lo == b.lo && a.hi == b.hi;
  }
  friend bool operator<(const Factor& a, const Factor& b) {
    return a.var != b.var ? a.var < b.var : a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
};

// Each byte's class, looked up once: a blank, a digit, a letter (or '_').
constexpr unsigned char kBlank = 1, kDigit = 2, kLetter = 4;
constexpr auto kClass = [] {
  std::array<unsigned char, 256> t{};
  for (const char c : {' ', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] = kBlank;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = kLetter;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = kLetter;
  t['_'] = kLetter;
  return t;
}();
bool is_class(char c, unsigned char k) { return (kClass[static_cast<unsigned char>(c)] & k) != 0; }
bool is_blank(char c) { return is_class(c, kBlank); }
bool is_letter(char c) { return is_class(c, kLetter); }
bool is_digit(char c) { return is_class(c, kDigit); }

std::string too_large_exponent() {
  return "exponent too large (at most " + std::to_string(kMaxExponent) + ")";
}

// Terms as runs of (variable, exponent), each run sorted by variable with no variable twice.
struct Terms {
  std::vector<Factor> factors;
  std::vector<std::size_t> starts{0};  // term k: factors[starts[k] .. starts[k+1])
  std::vector<mpz_class> coefs;

  std::size_t size() const { return coefs.size(); }
  const Factor* begin(std::size_t k) const { return factors.data() + starts[k]; }
  const Factor* end(std::size_t k) const { return factors.data() + starts[k + 1]; }
  void append(Terms&& t) {
    for (std::size_t k = 0; k < t.size(); ++k) {
      factors.insert(factors.end(), t.begin(k), t.end(k));
      starts.push_back(factors.size());
      coefs.push_back(std::move(t.coefs[k]));
    }
    t = Terms();
  }
};

// Like terms merged and zero terms dropped (the order is that of the runs); the coefficients move,
// so that only the runs are copied.
void combine(Terms& t) {
  std::vector<std::size_t> order(t.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(t.begin(a), t.end(a), t.begin(b), t.end(b));
  });
  Terms out;
  for (std::size_t i = 0; i < order.size();) {
    const std::size_t k = order[i];
    mpz_class c = std::move(t.coefs[k]);
    std::size_t j = i + 1;
    for (; j < order.size() && std::equal(t.begin(k), t.end(k), t.begin(order[j]), t.end(order[j]));
         ++j)
      c += t.coefs[order[j]];
    if (c != 0) {
      out.factors.insert(out.factors.end(), t.begin(k), t.end(k));
      out.starts.push_back(out.factors.size());
      out.coefs.push_back(std::move(c));
    }
    i = j;
  }
  t = std::move(out);
}

// Saturating arithmetic for the bounds checked before an expansion.
u64 sat_mul(u64 a, u64 b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return p > ~u64{0} ? ~u64{0} : static_cast<u64>(p);
}
u64 sat_add(u64 a, u64 b) { return a + b < a ? ~u64{0} : a + b; }

// The names met so far, looked up by their text where they stand (no string made): open
// addressing on a hash taken while the name is scanned.
class NameTable {
 public:
  static u64 mix(u64 h, unsigned char c) { return (h ^ c) * 0x100000001b3ULL; }
  static constexpr u64 kSeed = 0xcbf29ce484222325ULL;

  // The index of the name s (hash h) in names, or -1.
  long find(std::string_view s, u64 h, const std::vector<std::string>& names) const {
    if (slots_.empty()) return -1;
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const u32 k = slots_[i];
      if (k == 0) return -1;
      const std::string& t = names[k - 1];
      if (t.size() == s.size() && std::equal(s.begin(), s.end(), t.data(), [](char a, char b) {
            return a == b;  // a loop, not a call: names are short
          }))
        return k - 1;
    }
  }
  void add(u64 h, u32 index, const std::vector<std::string>& names) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<u32>(std::max<std::size_t>(64, 4 * slots_.size())).swap(slots_);
      mask_ = slots_.size() - 1;
      count_ = 0;
      for (u32 k = 0; k < index; ++k) put(hash(names[k]), k);
    }
    put(h, index);
  }
  static u64 hash(std::string_view s) {
    u64 h = kSeed;
    for (const char c : s) h = mix(h, static_cast<unsigned char>(c));
    return h;
  }

 private:
  void put(u64 h, u32 index) {
    std::size_t i = h & mask_;
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = index + 1;
    ++count_;
  }
  std::vector<u32> slots_;  // index + 1 of a name, 0 for an empty slot
  std::size_t mask_ = 0, count_ = 0;
};

// A term's coefficient while its product is read: a sign and a magnitude, in a word while it
// fits one.
struct Coef {
  bool neg = false, big = false;
  u64 mag = 1;
  mpz_class z;  // the magnitude when big

  void mul(u64 v) {
    if (!big) {
      const unsigned __int128 p = static_cast<unsigned __int128>(mag) * v;
      if ((p >> 64) == 0) {
        mag = static_cast<u64>(p);
        return;
      }
      big = true;
      mpz_set_ui(z.get_mpz_t(), mag);
    }
    mpz_mul_ui(z.get_mpz_t(), z.get_mpz_t(), v);
  }
  void mul(const mpz_class& v) {  // v >= 0
    if (!big) {
      big = true;
      mpz_set_ui(z.get_mpz_t(), mag);
    }
    z *= v;
  }
  mpz_class take() {
    mpz_class r;
    if (big)
      r = std::move(z);
    else
      mpz_set_ui(r.get_mpz_t(), mag);
    if (neg) mpz_neg(r.get_mpz_t(), r.get_mpz_t());
    return r;
  }
};

// Sorts a monomial's few factors (insertion sort: most are in order already).
void sort_factors(std::vector<Factor>& m) {
  for (std::size_t i = 1; i < m.size(); ++i) {
    if (!(m[i] < m[i - 1])) continue;
    const Factor f = m[i];
    std::size_t j = i;
    for (; j > 0 && f < m[j - 1]; --j) m[j] = m[j - 1];
    m[j] = f;
  }
}

// f's terms in descending lexicographic order, like terms merged and zeros dropped, sorted by
// keys that pack each term's exponents (the first variable in the top bits, each in as many bits
// as its largest exponent needs). Pre: the keys fit a Key.
template <typename Key>
void sort_by_keys(MPoly& f, const std::vector<int>& bits, int total) {
  const std::size_t n = f.vars.size(), t = f.size();
  std::vector<std::pair<Key, u32>> keys(t);
  for (std::size_t k = 0; k < t; ++k) {
    const Exp* e = f.exp(k);
    Key key = 0;
    for (std::size_t v = 0; v < n; ++v) key = (key << bits[v]) | e[v];
    keys[k] = {key, static_cast<u32>(k)};
  }
  // Ascending, by a radix sort of the keys' bytes from the lowest (stable, so that each pass
  // keeps the order of the ones before); a byte the same in every key costs one count.
  std::vector<std::pair<Key, u32>> spare(t);
  for (int shift = 0; shift < total; shift += 8) {
    std::array<std::size_t, 257> at{};
    for (const auto& k : keys) ++at[static_cast<std::size_t>((k.first >> shift) & 255) + 1];
    if (at[static_cast<std::size_t>((keys[0].first >> shift) & 255) + 1] == t) continue;
    for (std::size_t d = 1; d < 257; ++d) at[d] += at[d - 1];
    for (const auto& k : keys) spare[at[static_cast<std::size_t>((k.first >> shift) & 255)]++] = k;
    keys.swap(spare);
  }
  std::reverse(keys.begin(), keys.end());  // descending
  // The rows are written again from the keys, in place; the coefficients move to a new array.
  std::vector<mpz_class> coefs;
  coefs.reserve(t);
  std::vector<Key> field(n);
  for (std::size_t v = 0; v < n; ++v) field[v] = (Key{1} << bits[v]) - 1;
  for (std::size_t i = 0; i < t;) {
    const u32 k = keys[i].second;
    mpz_class c = std::move(f.coefs[k]);
    std::size_t j = i + 1;
    for (; j < t && keys[j].first == keys[i].first; ++j) c += f.coefs[keys[j].second];
    if (c != 0) {
      Exp* e = f.exps.data() + coefs.size() * n;
      Key key = keys[i].first;
      for (std::size_t v = n; v-- > 0;) {
        e[v] = static_cast<Exp>(key & field[v]);
        key >>= bits[v];
      }
      coefs.push_back(std::move(c));
    }
    i = j;
  }
  f.exps.resize(coefs.size() * n);
  f.coefs = std::move(coefs);
}

void sort_terms(MPoly& f) {
  const std::size_t n = f.vars.size(), t = f.size();
  if (t < 2 || t > ~u32{0}) return normalise(f);
  bool in_order = f.coefs[0] != 0;
  for (std::size_t k = 1; k < t && in_order; ++k)
    in_order = f.coefs[k] != 0 &&
               std::lexicographical_compare(f.exp(k), f.exp(k) + n, f.exp(k - 1), f.exp(k - 1) + n);
  if (in_order) return;  // as a text written in order is
  std::vector<Exp> top(n, 0);
  for (std::size_t k = 0; k < t; ++k) {
    const Exp* e = f.exp(k);
    for (std::size_t v = 0; v < n; ++v) top[v] = std::max(top[v], e[v]);
  }
  std::vector<int> bits(n);
  int total = 0;
  for (std::size_t v = 0; v < n; ++v) {
    bits[v] = top[v] == 0 ? 0 : 64 - __builtin_clzll(top[v]);
    total += bits[v];
  }
  if (total <= 64)
    sort_by_keys<u64>(f, bits, total);
  else if (total <= 128)
    sort_by_keys<unsigned __int128>(f, bits, total);
  else
    normalise(f);
}

// The terms of the whole text are kept as rows of exponents, one word per variable, while there
// are at most this many variables (the result's own form); past it, as runs of factors.
constexpr std::size_t kRowVars = 64;

class Reader {
 public:
  // check_only: the text's syntax alone, with no product multiplied out and no limit of the
  // expansions (the first pass over a text whose parentheses do not balance).
  Reader(std::string_view s, std::vector<std::string>& names, std::size_t max_vars,
         bool check_only = false)
      : s_(s), names_(names), max_vars_(max_vars), check_only_(check_only) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      index_.add(NameTable::hash(names_[i]), static_cast<u32>(i), names_);
    monos_.resize(static_cast<std::size_t>(kMaxNesting) + 2);
  }

  MPoly read() {
    if (!check_only_ && !balanced()) {
      // A parenthesis is missing: the syntax pass finds where, before any product is formed.
      std::vector<std::string> scratch = names_;
      Reader(s_, scratch, max_vars_, true).read();
    }
    if (!check_only_) {
      // About one term to a sign: the whole text's terms are reserved for at once (within a few
      // times the text's own size), so that no growth copies them.
      std::size_t signs = 0;
      for (const char c : s_) signs += (c == '+') | (c == '-');
      expect_ = std::min(signs + 1, s_.size() / 4 + 1);
      out_.coefs.reserve(expect_);
    }
    skip();
    if (at_end()) throw TextError(pos_, "empty polynomial");
    sum(nullptr, 0);
    if (!at_end()) {
      if (peek() == ')') throw TextError(pos_, "a ')' with no '(' before it");
      throw TextError(pos_, "expected '+', '-', '*' or the end");
    }
    if (check_only_) return MPoly{};
    return build();
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }
  bool at(char c) const { return !at_end() && peek() == c; }
  void skip() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  // The power operator at pos_: '^' or '**' (its length), or 0.
  std::size_t power_op() const {
    if (at('^')) return 1;
    if (at('*') && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') return 2;
    return 0;
  }

  // True when every ')' closes an earlier '(' and every '(' is closed.
  bool balanced() const {
    if (s_.find('(') == std::string_view::npos && s_.find(')') == std::string_view::npos)
      return true;
    long depth = 0, low = 0;
    for (const char c : s_) {
      depth += (c == '(') - (c == ')');
      low = std::min(low, depth);
    }
    return depth == 0 && low == 0;
  }

  // sum := [sign] product { sign product }, into dst (the whole text's terms when null).
  void sum(Terms* dst, int depth) {
    bool first = true;
    for (;;) {
      skip();
      bool negative = false;
      if (at('+') || at('-')) {
        negative = peek() == '-';
        ++pos_;
      } else if (!first) {
        return;
      }
      first = false;
      product(dst, negative, depth);
    }
  }

  // The text from `from` to pos_ (blanks trimmed, cut), for messages.
  std::string piece(std::size_t from, std::size_t to) const {
    std::string p(s_.substr(from, to - from));
    while (!p.empty() && is_blank(p.back())) p.pop_back();
    return p.size() > 24 ? p.substr(0, 21) + "..." : p;
  }
  // The operand that starts at pos_ (a number, a name or a parenthesised group), for messages.
  std::string next_operand() const {
    std::size_t e = pos_;
    if (at('(')) {
      int open = 0;
      for (; e < s_.size(); ++e) {
        open += s_[e] == '(' ? 1 : s_[e] == ')' ? -1 : 0;
        if (open == 0) break;
      }
      e = std::min(e + 1, s_.size());
    } else {
      while (e < s_.size() && (is_letter(s_[e]) || is_digit(s_[e]))) ++e;
    }
    return piece(pos_, e);
  }

  // product := factor { '*' factor }, where factor := { sign } power; one term of dst, or the
  // terms of its expansion when a factor is a parenthesised sum.
  void product(Terms* dst, bool negative, int depth) {
    skip();
    const std::size_t term_start = pos_;
    if (dst == nullptr && rows_on_ && !check_only_ && quick_term(negative)) return;
    Coef c;
    c.neg = negative;
    std::vector<Factor>& mono = monos_[static_cast<std::size_t>(depth)];  // unsorted
    mono.clear();
    std::optional<Terms> expanded;  // the product of the parenthesised factors
    for (;;) {
      skip();
      while (at('+') || at('-')) {
        if (peek() == '-') c.neg = !c.neg;
        ++pos_;
        skip();
      }
      const std::size_t factor_start = pos_;
      factor(c, mono, expanded, term_start, depth);
      const std::size_t factor_end = pos_;
      // The usual next byte: a '*' before another factor.
      if (pos_ + 1 < s_.size() && peek() == '*' && s_[pos_ + 1] != '*') {
        ++pos_;
        continue;
      }
      skip();
      if (power_op() != 0) throw TextError(pos_, "a power of a power: write (a^b)^c");
      if (at('/'))
        throw TextError(
            pos_, "the coefficients must be integers: '/' divides by " + [&] {
              std::size_t save = pos_;
              ++pos_;
              while (!at_end() && is_blank(peek())) ++pos_;
              const std::string d = next_operand();
              pos_ = save;
              return d.empty() ? std::string("nothing") : d;
            }() + " (multiply the polynomial through by it)");
      if (!at_end() && (is_letter(peek()) || is_digit(peek()) || peek() == '('))
        throw TextError(pos_, "a product needs '*': write " + piece(factor_start, factor_end) +
                                  "*" + next_operand());
      if (!at('*')) break;
      ++pos_;
    }
    if (check_only_) return;
    if (dst == nullptr && rows_on_) fit_rows();  // to the names this term met
    if (dst == nullptr && !expanded && rows_on_) {
      add_row(mono, c.take(), term_start);
      return;
    }
    // The monomial: sorted by variable, exponents of one variable added.
    sort_factors(mono);
    std::size_t w = 0;
    for (std::size_t r = 0; r < mono.size(); ++r) {
      if (w > 0 && mono[w - 1].var == mono[r].var) {
        if (mono[w - 1].exp() + mono[r].exp() > kMaxExponent)
          throw TextError(term_start, too_large_exponent());
        mono[w - 1].set(mono[w - 1].exp() + mono[r].exp());
      } else {
        mono[w++] = mono[r];
      }
    }
    mono.resize(w);
    if (!expanded) {
      Terms& d = dst ? *dst : out_;
      d.factors.insert(d.factors.end(), mono.begin(), mono.end());
      d.starts.push_back(d.factors.size());
      d.coefs.push_back(c.take());
      return;
    }
    // The expansion times the term's own coefficient and monomial, in place.
    Terms& t = *expanded;
    const mpz_class cz = c.take();
    std::vector<Factor> runs;
    runs.reserve(t.factors.size() + t.size() * mono.size());
    std::vector<std::size_t> starts{0};
    starts.reserve(t.size() + 1);
    for (std::size_t k = 0; k < t.size(); ++k) {
      merge_runs(t.begin(k), t.end(k), mono.data(), mono.data() + mono.size(), runs, term_start);
      starts.push_back(runs.size());
      if (cz != 1) t.coefs[k] *= cz;
    }
    t.factors = std::move(runs);
    t.starts = std::move(starts);
    if (!mono.empty()) combine(t);
    if (dst) {
      dst->append(std::move(t));
      return;
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
      if (rows_on_) {
        Exp* r = new_row();
        for (const Factor* f = t.begin(k); f != t.end(k); ++f) r[f->var] = f->exp();
      } else {
        out_.factors.insert(out_.factors.end(), t.begin(k), t.end(k));
        out_.starts.push_back(out_.factors.size());
      }
      out_.coefs.push_back(std::move(t.coefs[k]));
    }
  }

  // Rows: the width follows the names met, growing by half again (so that a text meeting its
  // names late copies its rows a few times only); past kRowVars names the rows become runs.
  void fit_rows() {
    const std::size_t n = names_.size();
    if (n <= width_) return;
    if (n > kRowVars) {
      for (std::size_t k = 0; k < out_.coefs.size(); ++k) {
        const Exp* r = rows_.data() + k * width_;
        for (std::size_t v = 0; v < width_; ++v)
          if (r[v] != 0) out_.factors.push_back({static_cast<u32>(v), r[v]});
        out_.starts.push_back(out_.factors.size());
      }
      std::vector<Exp>().swap(rows_);
      rows_on_ = false;
      return;
    }
    const std::size_t t = out_.coefs.size();
    const std::size_t w = t < 64 ? n : std::min(kRowVars, std::max(n, width_ + width_ / 2 + 1));
    std::vector<Exp> wider;
    const std::size_t planned = std::min(expect_, 4 * s_.size() / (8 * w) + 1);
    wider.reserve(std::max(t + t / 2, planned) * w);
    wider.resize(t * w);
    for (std::size_t k = 0; k < t; ++k)
      std::copy(rows_.data() + k * width_, rows_.data() + (k + 1) * width_, wider.data() + k * w);
    rows_ = std::move(wider);
    width_ = w;
  }
  // A new row of zeros for the next term. Pre: fit_rows() has run since the last name was met,
  // and the rows are on.
  Exp* new_row() {
    const std::size_t k = out_.coefs.size();
    const std::size_t need = (k + 1) * width_;  // rows past the terms are kept zero
    if (need > rows_.size())
      rows_.resize(std::max(need, std::min(rows_.capacity(), rows_.size() + 4096 * width_)));
    return rows_.data() + k * width_;
  }
  // A term of the whole text in its usual form, read where it stands with local cursors:
  // [integer '*'] name ['^' digits] { '*' name ['^' digits] } or an integer alone, every name met
  // before (and held in the cache), with nothing but blanks between it and the next sign or the
  // end. False, with nothing read, for any other term: product() reads it (and names any fault).
  bool quick_term(bool negative) {
    const char* const begin = s_.data();
    const char* const end = begin + s_.size();
    const char* p = begin + pos_;
    u64 mag = 1;
    bool constant = false;
    if (p < end && is_digit(*p)) {
      const char* q = p;
      mag = 0;
      while (q < end && is_digit(*q) && q - p < 20) mag = mag * 10 + static_cast<u64>(*q++ - '0');
      if (q - p > 19 || (q < end && (is_digit(*q) || *q == '.' || *q == '^'))) return false;
      p = q;
      if (p + 1 < end && *p == '*' && is_letter(p[1]))
        ++p;
      else
        constant = true;
    }
    Factor f[32];
    int nf = 0;
    while (!constant) {
      if (p >= end || !is_letter(*p) || nf == 32) return false;
      const char* q = p;
      u64 word = 0;
      while (q < end && is_class(*q, kLetter | kDigit) && q - p <= 8)
        word = word << 8 | static_cast<unsigned char>(*q++);
      if (q - p > 8) return false;
      CacheSlot& slot = cache_[(word * 0x9e3779b97f4a7c15ULL) >> 56];
      if (slot.word != word) {
        const std::string_view name(p, static_cast<std::size_t>(q - p));
        const long v = index_.find(name, NameTable::hash(name), names_);
        if (v < 0) return false;  // a new name: product() adds it
        slot = {word, static_cast<u32>(v)};
      }
      p = q;
      Exp e = 1;
      if (p < end && *p == '^') {
        q = ++p;
        e = 0;
        while (q < end && is_digit(*q) && q - p < 19) e = e * 10 + static_cast<Exp>(*q++ - '0');
        if (q == p || q - p > 18 || (q < end && is_digit(*q))) return false;
        p = q;
      }
      if (e > 0) f[nf++] = Factor(slot.var, e);
      if (p + 1 < end && *p == '*' && is_letter(p[1])) {
        ++p;
        continue;
      }
      break;
    }
    const char* q = p;
    while (q < end && is_blank(*q)) ++q;
    if (q < end && *q != '+' && *q != '-') return false;
    fit_rows();
    if (!rows_on_) return false;  // the names have passed kRowVars
    const std::size_t term_start = pos_;
    pos_ = static_cast<std::size_t>(p - begin);
    Exp* r = new_row();
    for (int i = 0; i < nf; ++i) {
      Exp& x = r[f[i].var];
      const Exp e = f[i].exp();
      if (x != 0 && x + e > kMaxExponent) throw TextError(term_start, too_large_exponent());
      x += e;
    }
    mpz_class c;
    mpz_set_ui(c.get_mpz_t(), mag);
    if (negative) mpz_neg(c.get_mpz_t(), c.get_mpz_t());
    out_.coefs.push_back(std::move(c));
    return true;
  }

  // The term c times mono (unsorted, a variable maybe more than once) as a new row. Pre: as for
  // new_row.
  void add_row(const std::vector<Factor>& mono, mpz_class c, std::size_t term_start) {
    Exp* r = new_row();
    for (const Factor& f : mono) {
      const Exp e = f.exp();
      Exp& x = r[f.var];
      if (x != 0 && x + e > kMaxExponent) throw TextError(term_start, too_large_exponent());
      x += e;
    }
    out_.coefs.push_back(std::move(c));
  }

  // factor: an integer, a name or a parenthesised sum, with an optional power.
  void factor(Coef& c, std::vector<Factor>& mono, std::optional<Terms>& expanded,
              std::size_t term_start, int depth) {
    if (at_end()) throw TextError(pos_, "expected a number or a variable after the operator");
    const std::size_t start = pos_;
    const char first = peek();
    if (is_digit(first)) {
      u64 word = 0;
      while (!at_end() && is_digit(peek())) {
        if (pos_ - start < 19) word = word * 10 + static_cast<u64>(peek() - '0');
        ++pos_;
      }
      const std::size_t len = pos_ - start;
      if (at('.') && pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])) {
        std::size_t e = pos_ + 1;
        while (e < s_.size() && is_digit(s_[e])) ++e;
        throw TextError(start, "the coefficients must be integers: " + piece(start, e) +
                                   " has the denominator 1" + std::string(e - pos_ - 1, '0') +
                                   " (multiply the polynomial through by it)");
      }
      const Exp e = exponent();
      if (check_only_) return;
      if (e == 1 && len <= 19) {
        c.mul(word);
        return;
      }
      mpz_class v = len <= 19 ? mpz_class(static_cast<unsigned long>(word)) : digits(start, len);
      if (e != 1) {
        // |v|^e has at most e * log2|v| + 1 bits.
        const u64 cb = sat_mul(e, mpz_sizeinbase(v.get_mpz_t(), 2) - 1);
        if (cb > budget_bits_) throw TextError(start, bits_refusal());
        budget_bits_ -= cb;
        mpz_pow_ui(v.get_mpz_t(), v.get_mpz_t(), static_cast<unsigned long>(e));
      }
      c.mul(v);
      return;
    }
    if (is_letter(first)) {
      // A name of at most 8 bytes is its bytes in a word (no name holds a zero byte, so no two
      // share a word), looked up in a small cache before the table.
      u64 word = 0;
      while (!at_end() && is_class(peek(), kLetter | kDigit)) {
        word = word << 8 | static_cast<unsigned char>(peek());
        ++pos_;
      }
      const std::string_view name = s_.substr(start, pos_ - start);
      u32 v;
      if (name.size() <= 8) {
        CacheSlot& slot = cache_[(word * 0x9e3779b97f4a7c15ULL) >> 56];
        if (slot.word != word) slot = {word, variable(name, NameTable::hash(name), start)};
        v = slot.var;
      } else {
        v = variable(name, NameTable::hash(name), start);
      }
      const Exp e = exponent();
      if (e > 0) mono.push_back({v, e});
      return;
    }
    if (first == '(') {
      if (depth >= kMaxNesting)
        throw TextError(pos_,
                        "parentheses nested more than " + std::to_string(kMaxNesting) + " deep");
      ++pos_;
      Terms inner;
      skip();
      if (at(')')) throw TextError(pos_, "expected a number or a variable");
      sum(&inner, depth + 1);
      skip();
      if (!at(')'))
        throw TextError(pos_, at_end() ? "expected ')' to close the '(' at position " +
                                             std::to_string(start + 1)
                                       : "expected '+', '-', '*' or ')'");
      ++pos_;
      const Exp e = exponent();
      if (check_only_) return;
      combine(inner);
      Terms p = power(inner, e, start);
      expanded = expanded ? multiply(*expanded, p, term_start) : std::move(p);
      return;
    }
    if (first == ')') throw TextError(pos_, "expected a number or a variable before ')'");
    throw TextError(pos_, "expected a number or a variable");
  }

  // The integer of len digits at start (more than a word holds): 19 digits at a time, or GMP's
  // own conversion for long ones.
  mpz_class digits(std::size_t start, std::size_t len) const {
    mpz_class v;
    if (len > 400) {
      const std::string d(s_.substr(start, len));
      mpz_set_str(v.get_mpz_t(), d.c_str(), 10);
      return v;
    }
    const char* p = s_.data() + start;
    std::size_t i = 0;
    while (i < len) {
      const std::size_t m = std::min<std::size_t>(19, len - i);
      u64 chunk = 0, scale = 1;
      for (std::size_t j = 0; j < m; ++j) {
        chunk = chunk * 10 + static_cast<u64>(p[i + j] - '0');
        scale *= 10;
      }
      if (i > 0) mpz_mul_ui(v.get_mpz_t(), v.get_mpz_t(), scale);
      mpz_add_ui(v.get_mpz_t(), v.get_mpz_t(), chunk);
      i += m;
    }
    return v;
  }

  // The exponent after a power operator (blanks allowed around it), or 1 without one.
  Exp exponent() {
    if (at_end() || (peek() != '^' && peek() != '*' && !is_blank(peek()))) return 1;
    const std::size_t save = pos_;
    skip();
    const std::size_t op = power_op();
    if (op == 0) {
      pos_ = save;
      return 1;
    }
    pos_ += op;
    skip();
    if (at_end() || !is_digit(peek()))
      throw TextError(pos_, op == 1 ? "expected an exponent (digits) after '^'"
                                    : "expected an exponent (digits) after '**'");
    const std::size_t estart = pos_;
    Exp e = 0;
    while (!at_end() && is_digit(peek())) {
      const Exp d = static_cast<Exp>(peek() - '0');
      if (e > (kMaxExponent - d) / 10) throw TextError(estart, too_large_exponent());
      e = e * 10 + d;
      ++pos_;
    }
    return e;
  }

  u32 variable(std::string_view name, u64 h, std::size_t at) {
    const long found = index_.find(name, h, names_);
    if (found >= 0) return static_cast<u32>(found);
    if (names_.size() >= max_vars_)
      throw TextError(at, "too many variables: " + std::to_string(names_.size() + 1) +
                              " (at most " + std::to_string(max_vars_) + ")");
    const auto v = static_cast<u32>(names_.size());
    names_.emplace_back(name);
    index_.add(h, v, names_);
    return v;
  }

  std::string work_refusal() const {
    return "the expansion is too large: it would form more than " +
           std::to_string(kMaxExpansionTerms) +
           " products of terms in one multiplication, or more than " +
           std::to_string(kMaxExpansionWork) + " in all";
  }
  std::string bits_refusal() const {
    return "the powers make coefficients of more than " + std::to_string(kMaxPowerBits) +
           " bits in all";
  }

  // Reserves the work of a multiplication of a by b terms, or refuses it at `at`.
  void charge(u64 pairs, std::size_t at) {
    if (pairs > kMaxExpansionTerms || pairs > budget_work_) throw TextError(at, work_refusal());
    budget_work_ -= pairs;
  }

  // The monomial x times the monomial y (runs sorted by variable), appended to out.
  static void merge_runs(const Factor* x, const Factor* xe, const Factor* y, const Factor* ye,
                         std::vector<Factor>& out, std::size_t at) {
    while (x != xe || y != ye) {
      if (y == ye || (x != xe && x->var < y->var)) {
        out.push_back(*x++);
      } else if (x == xe || y->var < x->var) {
        out.push_back(*y++);
      } else {
        const u64 e = x->exp() + y->exp();
        if (e > kMaxExponent) throw TextError(at, too_large_exponent());
        out.push_back({x->var, e});
        ++x;
        ++y;
      }
    }
  }

  Terms multiply(const Terms& a, const Terms& b, std::size_t at) {
    charge(sat_mul(a.size(), b.size()), at);
    Terms out;
    out.factors.reserve(a.factors.size() * b.size() + b.factors.size() * a.size());
    out.starts.reserve(a.size() * b.size() + 1);
    out.coefs.reserve(a.size() * b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < b.size(); ++j) {
        merge_runs(a.begin(i), a.end(i), b.begin(j), b.end(j), out.factors, at);
        out.starts.push_back(out.factors.size());
        out.coefs.push_back(a.coefs[i] * b.coefs[j]);
      }
    combine(out);
    return out;
  }

  // p^e, refused before any multiplication when its bounds pass the limits.
  Terms power(const Terms& p, Exp e, std::size_t at) {
    if (e == 1) return p;
    Terms one;
    one.starts.push_back(0);
    one.coefs.push_back(1);
    if (e == 0) return one;
    const u64 t = p.size();
    if (t == 0) return p;
    u64 top = 0, bits = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
      for (const auto* f = p.begin(k); f != p.end(k); ++f) top = std::max<u64>(top, f->exp());
      bits = std::max<u64>(bits, mpz_sizeinbase(p.coefs[k].get_mpz_t(), 2) - 1);
    }
    if (sat_mul(top, e) > kMaxExponent) throw TextError(at, too_large_exponent());
    // A term of p^e has a coefficient of at most (t * max|c|)^e; bits is log2 max|c| rounded down.
    const u64 log_t = 64 - static_cast<u64>(__builtin_clzll(t));
    const u64 coef_bits = sat_mul(e, sat_add(bits, log_t));
    if (t == 1) {
      // One term: its coefficient to the e-th power, its exponents times e.
      const u64 cb = sat_mul(e, bits);
      if (cb > budget_bits_) throw TextError(at, bits_refusal());
      budget_bits_ -= cb;
      Terms r = p;
      for (auto& f : r.factors) f.set(f.exp() * e);
      mpz_pow_ui(r.coefs[0].get_mpz_t(), r.coefs[0].get_mpz_t(), static_cast<unsigned long>(e));
      return r;
    }
    if (coef_bits > budget_bits_) throw TextError(at, bits_refusal());
    // p^k has at most min(t^k, C(t+k-1, k)) terms; multiplying p^k by p forms t times that many
    // products of terms.
    u64 total = 0, last = 0, pow_t = 1;
    unsigned __int128 binom = 1;  // C(t+k-1, k), saturated
    for (Exp k = 1; k < e; ++k) {
      pow_t = sat_mul(pow_t, t);
      binom = binom * (t + k - 1) / k;
      if (binom > ~u64{0}) binom = ~u64{0};
      last = sat_mul(std::min<u64>(pow_t, static_cast<u64>(binom)), t);
      total = sat_add(total, last);
      if (last > kMaxExpansionTerms || total > budget_work_) throw TextError(at, work_refusal());
    }
    budget_bits_ -= coef_bits;
    Terms r = p;
    for (Exp k = 1; k < e; ++k) r = multiply(r, p, at);
    return r;
  }

  MPoly build() {
    MPoly f;
    f.vars = names_;
    const std::size_t n = names_.size(), t = out_.coefs.size();
    if (rows_on_) fit_rows();  // names met after the last row widen it, or make runs of it
    if (rows_on_) {
      // Rows wider than the names (grown ahead of them) close up to n words each.
      if (width_ != n)
        for (std::size_t k = 1; k < t; ++k)
          std::copy(rows_.data() + k * width_, rows_.data() + k * width_ + n, rows_.data() + k * n);
      rows_.resize(t * n);
      f.exps = std::move(rows_);
    } else {
      f.exps.assign(t * n, 0);
      for (std::size_t k = 0; k < t; ++k)
        for (const auto* x = out_.begin(k); x != out_.end(k); ++x)
          f.exps[k * n + x->var] = x->exp();
      std::vector<Factor>().swap(out_.factors);
      std::vector<std::size_t>().swap(out_.starts);
    }
    f.coefs = std::move(out_.coefs);
    sort_terms(f);
    return f;
  }

  std::string_view s_;
  std::vector<std::string>& names_;
  std::size_t max_vars_;
  bool check_only_;
  NameTable index_;
  struct CacheSlot {
    u64 word = 0;  // a name's bytes (0: empty)
    u32 var = 0;
  };
  std::array<CacheSlot, 256> cache_{};
  std::size_t pos_ = 0;
  // The whole text's terms: their coefficients in out_.coefs, their monomials as rows_ (width_
  // words a term) while rows_on_, else as out_'s runs.
  Terms out_;
  std::vector<Exp> rows_;
  std::size_t width_ = 0;
  bool rows_on_ = true;
  std::size_t expect_ = 0;                  // the terms the text is thought to hold
  std::vector<std::vector<Factor>> monos_;  // each nesting depth's monomial, reused
  u64 budget_work_ = kMaxExpansionWork;
  u64 budget_bits_ = kMaxPowerBits;
};

}  // namespace

MPoly parse_poly(std::string_view text, std::vector<std::string>& names, std::size_t max_vars) {
  return Reader(text, names, max_vars).read();
}

std::string to_text(const MPoly& f) {
  if (f.is_zero()) return "0";
  std::string s;
  const int n = f.n();
  for (std::size_t k = 0; k < f.size(); ++k) {
    const mpz_class& c = f.coefs[k];
    const bool neg = sgn(c) < 0;
    if (k == 0) {
      if (neg) s += "-";
    } else {
      s += neg ? " - " : " + ";
    }
    const mpz_class a = abs(c);
    const Exp* e = f.exp(k);
    bool mono = false;
    std::string m;
    for (int i = 0; i < n; ++i) {
      if (e[i] == 0) continue;
      if (mono) m += "*";
      m += f.vars[static_cast<std::size_t>(i)];
      if (e[i] > 1) m += "^" + std::to_string(e[i]);
      mono = true;
    }
    if (!mono) {
      s += a.get_str();
    } else {
      if (a != 1) s += a.get_str() + "*";
      s += m;
    }
  }
  return s;
}

std::string escaped(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0) {
      out += "\\0";
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string show_position(std::string_view text, std::size_t pos) {
  constexpr std::size_t kWindow = 60;
  pos = std::min(pos, text.size());
  const std::size_t from = pos > kWindow ? pos - kWindow : 0;
  const std::size_t to = std::min(text.size(), pos + kWindow);
  const std::string before = escaped(text.substr(from, pos - from));
  const std::string after = escaped(text.substr(pos, to - pos));
  const std::string lead = from > 0 ? "..." : "";
  return "  " + lead + before + after + (to < text.size() ? "..." : "") + "\n  " +
         std::string(lead.size() + before.size(), ' ') + "^";
}

}  // namespace gcd6::mpoly
