// `wzdb serve`: the table server and its users file (tools/wzdb_serve.cpp).
#pragma once

// Runs `wzdb serve <args>`: the arguments after "serve". Returns the exit
// status.
int RunServe(int argc, char** argv);
