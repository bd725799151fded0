// The subcommands of the gcd6 program; argv[0] is the subcommand's name.
#pragma once

int gcd_main(int argc, char** argv);
int interp_main(int argc, char** argv);
