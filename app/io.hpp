// The program's dealings with the outside: its standard streams, reading an input with bounded
// memory, echoing hostile text safely, and how an allocation failure ends.
//
// Standard output carries results alone. At start the program keeps a duplicate of it for the
// results and points file descriptor 1 at standard error, so that the library's own lines (the
// readers print to standard output by contract) join the report there; --quiet points it at
// /dev/null.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "mpoly/text.hpp"  // escaped, show_position

namespace gcd6::app {

// Exit statuses of every command: 0 success, 1 no checked answer (gcd) or a recovery that
// differs (interp), 2 bad input, an unreadable input or a failed write, 3 out of memory.
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitOutOfMemory = 3;

// The largest input read by default, in bytes (--max-input changes it): above every input of the
// tests and benchmarks, and well inside what reading such a text costs in memory.
inline constexpr std::size_t kDefaultMaxInput = std::size_t{1} << 30;

// Takes over the standard streams as described above and installs the out-of-memory handlers
// (GMP's memory functions and the new-handler). Called first thing in main.
void start_program();
// Points the library's lines (file descriptor 1) at /dev/null: --quiet.
void silence_library();
// The stream of the results (the original standard output), or nullptr when that was closed.
std::FILE* results();
// Prints "gcd6: out of memory" on standard error and ends the process with kExitOutOfMemory.
[[noreturn]] void out_of_memory();

// An input that cannot be read: a missing or special file, a read error, or one over the limit.
struct ReadError {
  std::string message;
};
// The text of `path` ("-" for standard input), at most `limit` bytes; `what` names it in the
// messages ("cannot read A from 'FILE': ..."). Regular files, pipes, terminals and /dev/null are
// read; directories and other special files are refused before they are opened. Memory: the text
// itself, and twice it for a moment when a pipe's blocks are joined. Throws ReadError.
std::string read_input(const std::string& path, std::size_t limit, const std::string& what);

// A file to write results to ("-" for the results stream). Writes are checked on close().
class Output {
 public:
  explicit Output(const std::string& path);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  void line(std::string_view s);
  // Flushes and closes; false with `error` set (strerror) when any write failed.
  bool close(std::string& error);
  const std::string& name() const { return name_; }

 private:
  std::FILE* f_ = nullptr;
  bool own_ = false;
  int errno_ = 0;
  std::string name_;
};

}  // namespace gcd6::app
