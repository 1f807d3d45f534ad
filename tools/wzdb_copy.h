// wzdb copy: copies a shapefile set into a new one through the copy engine.
#pragma once

// Runs "wzdb copy" with the arguments after the command word; returns the
// process exit code (0 done, 1 failed or rows not copied, 2 bad usage, 130
// cancelled by Ctrl-C).
int WzdbCopy(int argc, char** argv);
