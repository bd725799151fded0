// The subcommands of the gcd6 program; argv[0] is the subcommand's name.
#pragma once

#include <string_view>

int gcd_main(int argc, char** argv);
int interp_main(int argc, char** argv);

// Writes text (a newline added when it has none) to standard output: 0, or a message and the
// bad-input status when the write fails.
int print_text(std::string_view text);
// "gcd6 VERSION (library VERSION)" on standard output, as print_text.
int print_version();
